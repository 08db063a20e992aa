#include "FileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "DocumentEndScanner.h"
#include "FileDescriptor.h"
#include "MessageText.h"

namespace kal::definition::xml::details {

bool boFileRead(std::string_view path, std::string& bytes, std::string& sError) {
  const auto boFail = [&](const char* sWhat) {
    sError = std::string(sWhat) + " " + sQuoted(path) + ": " + std::strerror(errno);
    return false;
  };
  if (path.find('\0') != std::string_view::npos) {
    errno = EINVAL;
    return boFail("cannot open");
  }
  const FileDescriptor file(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (!file.boValid() || ::fstat(file.get(), &status) != 0) {
    return boFail("cannot open");
  }
  // Sized from the file, plus room to notice that it grew. Files that report no size
  // (pipes, devices) may never end, or only when their writer lets go: they are read as
  // a stream is, only until the document's end is in sight.
  const bool boRegular = S_ISREG(status.st_mode);
  std::size_t capacity = boRegular ? static_cast<std::size_t>(status.st_size) + 1 : 0;
  DocumentEndScanner scanner;
  bytes.clear();
  std::size_t length = 0;
  for (;;) {
    if (length == capacity) {
      capacity = std::max<std::size_t>(capacity * 2, 64 * 1024);
    }
    bytes.resize(capacity);
    const ssize_t received = ::read(file.get(), bytes.data() + length, capacity - length);
    if (received < 0) {
      if (errno == EINTR) {
        continue;
      }
      return boFail("cannot read");
    }
    if (received == 0) {
      break;
    }
    length += static_cast<std::size_t>(received);
    if (!boRegular) {
      if (const std::optional<std::size_t> end = scanner.endFind({bytes.data(), length})) {
        length = *end;
        break;
      }
    }
  }
  bytes.resize(length);
  return true;
}

}  // namespace kal::definition::xml::details
