// A directory of its own for a benchmark program's files, under the system's temporary
// directory; made on first use and removed when the program ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kal::bench {

// The path of `sName` in the program's scratch directory.
std::filesystem::path scratchPathGet(const std::string& sName);

// Writes `bytes` to `path`, replacing it; throws std::runtime_error when that fails.
void vFileWrite(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kal::bench
