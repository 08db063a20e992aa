// The few POSIX file operations the tool makes itself: whole reads, whole writes, and a
// descriptor that closes itself. Each retries on EINTR and leaves errno set on failure.
#pragma once

#include <string>
#include <string_view>

namespace kal::tools {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  bool boValid() const { return m_fd >= 0; }
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// Replaces `bytes` with everything `fd` delivers up to its end.
bool boAllRead(int fd, std::string& bytes);

bool boAllWritten(int fd, std::string_view bytes);

}  // namespace kal::tools
