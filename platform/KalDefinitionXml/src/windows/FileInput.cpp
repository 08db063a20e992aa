// The file reader on Windows: the UTF-8 name is opened through its UTF-16 form.
#include "../FileInput.h"

#include <algorithm>
#include <optional>

#include "../DocumentEndScanner.h"
#include "../MessageText.h"
#include "WideName.h"

namespace kal::definition::xml::details {

bool boFileRead(std::string_view path, std::string& bytes, std::string& sError) {
  const auto boFail = [&](const char* sWhat, DWORD error) {
    sError = std::string(sWhat) + " " + sQuoted(path) + ": " + sSystemErrorText(error);
    return false;
  };
  const std::optional<std::wstring> name = wideNameGet(path);
  if (!name) {
    return boFail("cannot open", ERROR_INVALID_NAME);
  }
  const FileHandle file(::CreateFileW(name->c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.boValid()) {
    return boFail("cannot open", ::GetLastError());
  }
  // Sized from the file, plus room to notice that it grew. What is no disk file (a pipe, a
  // console) is read as a stream is, only until the document's end is in sight.
  const bool boRegular = ::GetFileType(file.get()) == FILE_TYPE_DISK;
  LARGE_INTEGER fileSize{};
  if (boRegular && ::GetFileSizeEx(file.get(), &fileSize) == 0) {
    return boFail("cannot read", ::GetLastError());
  }
  std::size_t capacity = boRegular ? static_cast<std::size_t>(fileSize.QuadPart) + 1 : 0;
  DocumentEndScanner scanner;
  bytes.clear();
  std::size_t length = 0;
  for (;;) {
    if (length == capacity) {
      capacity = std::max<std::size_t>(capacity * 2, 64 * 1024);
    }
    bytes.resize(capacity);
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity - length, 1 << 30));
    DWORD received = 0;
    if (::ReadFile(file.get(), bytes.data() + length, wanted, &received, nullptr) == 0) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) {
        break;  // the writer of a pipe closed it: its end
      }
      return boFail("cannot read", ::GetLastError());
    }
    if (received == 0) {
      break;
    }
    length += received;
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
