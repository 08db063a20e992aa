#include "kaldef/FileIo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kal::tools {

FileDescriptor::~FileDescriptor() {
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

bool boAllRead(int fd, std::string& bytes) {
  constexpr std::size_t kBlock = 64 * 1024;
  bytes.clear();
  std::size_t length = 0;
  for (;;) {
    if (bytes.size() - length < kBlock) {
      bytes.resize(std::max(2 * bytes.size(), length + kBlock));
    }
    const ssize_t received = ::read(fd, bytes.data() + length, bytes.size() - length);
    if (received < 0 && errno == EINTR) {
      continue;
    }
    if (received <= 0) {
      bytes.resize(length);
      return received == 0;
    }
    length += static_cast<std::size_t>(received);
  }
}

bool boAllWritten(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace kal::tools
