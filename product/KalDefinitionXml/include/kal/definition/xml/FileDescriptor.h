// Owns one open file descriptor (a C runtime descriptor on Windows) and closes it on
// destruction: the one owner of an open file for the library and the tools built on it.
#pragma once

#include <unistd.h>

namespace kal::definition::xml {

class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (boValid()) {
      ::close(m_descriptor);
    }
  }

  bool boValid() const { return m_descriptor >= 0; }
  int get() const { return m_descriptor; }

  // Closes now, reporting the result: a failed close can mean lost data.
  bool boClose() {
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return ::close(descriptor) == 0;
  }

 private:
  int m_descriptor;
};

}  // namespace kal::definition::xml
