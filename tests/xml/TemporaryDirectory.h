// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kal::definition::test {

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    // mkdtemp needs the six X at the end and overwrites them in place with the unique part, so the
    // template must be a writable string.
    std::string sTemplate = (std::filesystem::temp_directory_path() / "kal-xml-XXXXXX").string();
    m_path = ::mkdtemp(sTemplate.data());
  }
  // Each object deletes its directory when it ends; a copy would remove it while the other still
  // uses it.
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() { std::filesystem::remove_all(m_path); }

  const std::filesystem::path& pathGet() const { return m_path; }
  std::string sFileGet(const std::string& sName) const { return (m_path / sName).string(); }

 private:
  std::filesystem::path m_path;
};

// Replaces existing content. The unnamed stream is destroyed at the end of the statement, which
// flushes and closes the file.
inline void vFileWrite(const std::string& sPath, std::string_view bytes) {
  std::ofstream(sPath, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string sFileRead(const std::string& sPath) {
  std::ifstream file(sPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace kal::definition::test
