/*
 * Carries whole byte sequences over a file descriptor, looping because one system call may move
 * only part of them.
 */
#include "kaldef/FileIo.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "kal/definition/xml/FileRead.h"

namespace kal::tools {

bool boAllWritten(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A result of 0 is a failure too: no progress was made, and trying again could loop without
    // end.
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool boAllRead(int fd, std::string& bytes) {
  std::array<char, 16 * 1024> block{};
  for (;;) {
    const std::ptrdiff_t received = definition::xml::blockRead(fd, block);
    if (received <= 0) {
      return received == 0;
    }
    bytes.append(block.data(), static_cast<std::size_t>(received));
  }
}

}  // namespace kal::tools
