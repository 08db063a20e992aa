#include "support/HostFixtures.h"

#include <cstring>

#include "str/Utf.h"
#include "support/TreeChecks.h"

namespace kal::bench {

System::Ref<System::String> hostStringMake(std::string_view sUtf8) {
  return System::String::From(kal::str::to_utfWide(sUtf8));
}

System::Ref<System::IO::MemoryStream> memoryStreamMake(std::string_view bytes) {
  auto array = System::gcnew<cli::array<System::Byte>>(static_cast<int>(bytes.size()));
  std::memcpy(array->data(), bytes.data(), bytes.size());
  return System::gcnew<System::IO::MemoryStream>(array, false);
}

System::Ref<kal::bridge::definition::Node> rootLoad(std::string_view text) {
  auto root = System::gcnew<kal::bridge::definition::Node>();
  vTreeLoad(root->node(), text);
  return root;
}

}  // namespace kal::bench
