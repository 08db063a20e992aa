// On Windows the UTF-8 name is opened through its UTF-16 form (CreateFileW), and the handle
// becomes a C runtime descriptor, which the reader reads as on any other platform.
#include "../FileOpen.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <optional>
#include <string>

#include "WideName.h"

namespace kal::definition::xml::details {

namespace {

int errnoFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_INVALID_NAME:
      return EINVAL;
    default:
      return EIO;
  }
}

}  // namespace

int fileOpenForRead(std::string_view path) {
  const std::optional<std::wstring> name = wideNameGet(path);
  if (!name) {
    errno = EINVAL;
    return -1;
  }
  const HANDLE file = ::CreateFileW(name->c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = errnoFor(::GetLastError());
    return -1;
  }
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(file);
    errno = EMFILE;
  }
  return descriptor;
}

}  // namespace kal::definition::xml::details
