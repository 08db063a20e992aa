#include "support/ScratchDirectory.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace kal::bench {

namespace {

class ScratchDirectory {
 public:
  ScratchDirectory()
      : m_path(std::filesystem::temp_directory_path() /
               ("kal-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_path);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }

  const std::filesystem::path& pathGet() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace

std::filesystem::path scratchPathGet(const std::string& sName) {
  static const ScratchDirectory directory;
  return directory.pathGet() / sName;
}

void vFileWrite(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace kal::bench
