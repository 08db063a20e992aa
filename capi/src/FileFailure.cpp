/*
 * Turns the system's last error into a status and a message. SystemError has one form for Windows
 * and one for other systems, both with the same two methods, so fileFail is written once.
 */
#include "FileFailure.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "Failure.h"

#ifdef _WIN32
#include <windows.h>

#include "kal/str/UtfConvert.h"
#endif

namespace kal::native {

namespace {

#ifdef _WIN32

struct SystemError {
  // Read as the object is created, because later system calls may replace the thread's last error.
  DWORD m_code = ::GetLastError();

  kal_status statusGet() const {
    switch (m_code) {
      case ERROR_ACCESS_DENIED:
      case ERROR_WRITE_PROTECT:
        return KAL_STATUS_FILE_ACCESS_DENIED;
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_DIRECTORY:
        return KAL_STATUS_FILE_DIRECTORY_NOT_FOUND;
      case ERROR_FILENAME_EXCED_RANGE:
        return KAL_STATUS_FILE_PATH_TOO_LONG;
      default:
        return KAL_STATUS_FILE_FAILED;
    }
  }

  // The system's text in UTF-8, without the line end it comes with.
  std::string sTextGet() const {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast; LocalFree releases it.
    wchar_t* pText = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, m_code, 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
    std::u16string_view text(reinterpret_cast<const char16_t*>(pText), length);
    // Also drops the full stop: "Access is denied.\r\n" ends up as "Access is denied".
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u'.')) {
      text.remove_suffix(1);
    }
    std::string sText;
    kal::str::details::vUtfConvertImpl(sText, text);
    ::LocalFree(pText);
    // FormatMessageW returns length 0 for a code it has no text for, and the number then stands
    // in.
    return sText.empty() ? "system error " + std::to_string(m_code) : sText;
  }
};

#else

struct SystemError {
  int m_code = errno;

  kal_status statusGet() const {
    switch (m_code) {
      case EACCES:
      case EPERM:
      // Saving onto a directory's name counts as denied access.
      case EISDIR:
        return KAL_STATUS_FILE_ACCESS_DENIED;
      case ENOENT:
      case ENOTDIR:
        return KAL_STATUS_FILE_DIRECTORY_NOT_FOUND;
      case ENAMETOOLONG:
        return KAL_STATUS_FILE_PATH_TOO_LONG;
      default:
        return KAL_STATUS_FILE_FAILED;
    }
  }

  std::string sTextGet() const { return std::strerror(m_code); }
};

#endif

}  // namespace

kal_status fileFail(std::string_view sPath) {
  // Has to come first: building the message allocates, which may change errno.
  const SystemError error;
  return statusFail(error.statusGet(),
                    "cannot save '" + std::string(sPath) + "': " + error.sTextGet());
}

}  // namespace kal::native
