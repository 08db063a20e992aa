/*
 * Carries bytes between native strings and host memory streams by way of host byte arrays.
 */
#include "support/HostStreams.h"

#include <cstring>

namespace kal::test {

System::Ref<System::IO::MemoryStream> memoryStreamOf(std::string_view bytes) {
  auto array = System::gcnew<cli::array<System::Byte>>(static_cast<int>(bytes.size()));
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!bytes.empty()) {
    std::memcpy(array->data(), bytes.data(), bytes.size());
  }
  return System::gcnew<System::IO::MemoryStream>(array, false);
}

std::string streamBytes(System::IO::MemoryStream& stream) {
  const System::Ref<cli::array<System::Byte>> bytes = stream.ToArray();
  return std::string(reinterpret_cast<const char*>(bytes->data()),
                     static_cast<std::size_t>(bytes->get_Length()));
}

}  // namespace kal::test
