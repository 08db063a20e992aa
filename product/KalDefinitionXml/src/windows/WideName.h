// File names on Windows: the host's UTF-8 names as the UTF-16 names of the wide file
// functions, and the handles those functions return.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kal::definition::xml::details {

// `path` as UTF-16; none when it is not well-formed UTF-8 or holds a U+0000, which no file
// name can.
std::optional<std::wstring> wideNameGet(std::string_view path);

// A UTF-16 name as UTF-8, as the host names files; unpaired surrogates become U+FFFD.
std::string sNarrowNameGet(std::wstring_view sName);

// Owns one file handle and closes it on destruction.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { boClose(); }

  bool boValid() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return m_handle; }

  // Closes the handle held, if any, and holds `handle`.
  void reset(HANDLE handle) {
    boClose();
    m_handle = handle;
  }

  // Closes now, reporting the result.
  bool boClose() {
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE m_handle;
};

}  // namespace kal::definition::xml::details
