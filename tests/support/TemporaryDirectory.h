// A fresh, empty directory of its own under the system's temporary directory, for the
// files of a test, a benchmark or a fuzz target, removed with everything in it when the
// object goes; and what a directory holds. The same on every platform the tests run on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kal::test {

class TemporaryDirectory {
 public:
  // Named `prefix` and random letters; only its owner may use it. Throws
  // std::filesystem::filesystem_error when no directory can be made.
  explicit TemporaryDirectory(const std::filesystem::path& prefix = "kal-test-");
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::filesystem::path& pathGet() const { return m_path; }
  // The path of the entry `sName` in the directory, as a narrow string.
  std::string sFileGet(const std::string& sName) const { return (m_path / sName).string(); }

 private:
  std::filesystem::path m_path;
};

// The names of the entries of `directory`, sorted, in UTF-8.
std::vector<std::string> directoryNamesGet(const std::filesystem::path& directory);

}  // namespace kal::test
