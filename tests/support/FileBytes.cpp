/*
 * Moves whole files in binary mode, so that line endings pass unchanged, and turns stream failures
 * into exceptions naming the path.
 */
#include "support/FileBytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kal::test {

void vFileWrite(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out errors the destructor would drop; a failed open or write shows here
  // as well.
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string sFileRead(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot open " + path.string());
  }
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return bytes;
}

}  // namespace kal::test
