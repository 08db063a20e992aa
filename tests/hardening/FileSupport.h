// Files for the hardening tests: host file names, and what a directory holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "System/String.h"

namespace kal::test {

// The host string naming the file at `sPath` (ASCII, as temporary paths are).
inline System::Ref<System::String> hostPath(const std::string& sPath) {
  return System::String::From(std::u16string(sPath.begin(), sPath.end()));
}

// The names in `directory`, sorted.
inline std::vector<std::string> directoryList(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kal::test
