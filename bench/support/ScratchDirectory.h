// A directory of its own for a benchmark program's files, under the system's temporary
// directory; made on first use and removed when the program ends.
#pragma once

#include <filesystem>
#include <string>

namespace kal::bench {

// The path of `sName` in the program's scratch directory.
std::filesystem::path scratchPathGet(const std::string& sName);

}  // namespace kal::bench
