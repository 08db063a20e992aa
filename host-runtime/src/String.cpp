#include "System/String.h"

#include "System/Exceptions.h"

namespace System {

String::String(const char16_t* value, int startIndex, int length) {
  // The host checks the length first.
  if (length < 0) {
    throw ArgumentOutOfRangeException(From(u"length"), From(u"Length cannot be less than zero."));
  }
  if (startIndex < 0) {
    throw ArgumentOutOfRangeException(From(u"startIndex"),
                                      From(u"StartIndex cannot be less than zero."));
  }
  if (length > 0) {
    if (value == nullptr) {
      throw ArgumentOutOfRangeException(
          From(u"ptr"), From(u"Pointer startIndex and length do not refer to a valid string."));
    }
    m_units.assign(value + startIndex, static_cast<std::size_t>(length));
  }
}

Ref<String> String::From(std::u16string_view units) {
  return Ref<String>(new String(units));
}

Ref<String> String::Empty() {
  static const Ref<String> empty = From(std::u16string_view());
  return empty;
}

bool String::Equals(const Ref<String>& a, const Ref<String>& b) noexcept {
  if (a == nullptr || b == nullptr) {
    return a.get() == b.get();
  }
  return a->Equals(*b);
}

int String::GetHashCode() const noexcept {
  return static_cast<int>(std::hash<std::u16string_view>{}(m_units));
}

std::string DiagnosticUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace System
