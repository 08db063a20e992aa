/*
 * Converts file names between UTF-8 and UTF-16 with explicit lengths, so no terminating zero is
 * counted: towards UTF-16 one call counts the units and a second fills a string of that size,
 * towards UTF-8 a single call fills a worst-case buffer that is then cut.
 */
#include "WideName.h"

#include <climits>

namespace kal::definition::xml::details {

std::optional<std::wstring> wideNameGet(std::string_view path) {
  if (path.empty() || path.size() > INT_MAX || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const int size = static_cast<int>(path.size());
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (units <= 0) {
    return std::nullopt;
  }
  std::wstring name(static_cast<std::size_t>(units), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, name.data(), units) !=
      units) {
    return std::nullopt;
  }
  return name;
}

std::string sNarrowNameGet(std::wstring_view sName) {
  // Beyond this bound the buffer size below would not fit the API's int.
  if (sName.empty() || sName.size() > INT_MAX / 3) {
    return {};
  }
  std::string name(3 * sName.size(), '\0');  // at most three bytes a UTF-16 unit
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, sName.data(), static_cast<int>(sName.size()), name.data(),
                            static_cast<int>(name.size()), nullptr, nullptr);
  name.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return name;
}

}  // namespace kal::definition::xml::details
