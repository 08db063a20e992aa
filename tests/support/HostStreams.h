// Host memory streams over bytes, for tests, benchmarks and fuzz targets that load
// documents through the host API.
#pragma once

#include <string>
#include <string_view>

#include "System/IO/MemoryStream.h"

namespace kal::test {

// A read-only memory stream over a copy of `bytes` in a host byte array, at position 0.
System::Ref<System::IO::MemoryStream> memoryStreamOf(std::string_view bytes);

// Every byte `stream` holds, whatever its position.
std::string streamBytes(System::IO::MemoryStream& stream);

}  // namespace kal::test
