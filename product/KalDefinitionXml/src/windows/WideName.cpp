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

}  // namespace kal::definition::xml::details
