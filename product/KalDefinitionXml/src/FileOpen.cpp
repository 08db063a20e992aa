/*
 * Opens a file read-only, with a descriptor that closes on exec.
 */
#include "FileOpen.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

namespace kal::definition::xml::details {

int fileOpenForRead(std::string_view path) {
  // As a C string the name would end at the NUL.
  if (path.find('\0') != std::string_view::npos) {
    errno = EINVAL;
    return -1;
  }
  return ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace kal::definition::xml::details
