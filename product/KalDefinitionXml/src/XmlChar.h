// UTF-8 as XML 1.0 reads it: well-formed UTF-8 (kal/str/Utf8.h) made only of
// characters of XML's Char production. Shared by the reader, which refuses anything
// else, and the writer, which sends anything else as base64.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kal/str/Utf8.h"

namespace kal::definition::xml::details {

inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// True for the characters XML 1.0 allows anywhere in a document.
constexpr bool boXmlChar(char32_t c) {
  if (c < 0x20) {
    return c == 0x9 || c == 0xA || c == 0xD;
  }
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the UTF-8 sequence of one XML character that starts at `p` with a byte
// of 0x80 or above, or 0 when the bytes there are not one.
inline std::size_t multiByteCharLength(const char* p, const char* pEnd) {
  const str::Utf8Char c = str::utf8CharDecode(p, pEnd);
  // Well-formed sequences of two bytes or more hold XML characters but U+FFFE, U+FFFF.
  return c.m_boValid && (c.m_codePoint < 0xFFFE || c.m_codePoint > 0xFFFF) ? c.m_length : 0;
}

// Decodes the XML character at `p` and moves `p` past it; kNoCharacter (and `p` moved
// by one byte) when the bytes there are not one.
inline char32_t charDecode(const char*& p, const char* pEnd) {
  const str::Utf8Char c = str::utf8CharDecode(p, pEnd);
  if (!c.m_boValid || !boXmlChar(c.m_codePoint)) {
    ++p;
    return kNoCharacter;
  }
  p += c.m_length;
  return c.m_codePoint;
}

// True when `text` is well-formed UTF-8 made only of XML characters.
inline bool boXmlText(std::string_view text) {
  const char* p = text.data();
  const char* const pEnd = p + text.size();
  while (p != pEnd) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x20 && byte < 0x80) {
      ++p;
    } else if (byte >= 0x80) {
      const std::size_t length = multiByteCharLength(p, pEnd);
      if (length == 0) {
        return false;
      }
      p += length;
    } else if (byte == 0x9 || byte == 0xA || byte == 0xD) {
      ++p;
    } else {
      return false;
    }
  }
  return true;
}

inline void utf8Append(std::string& out, char32_t c) {
  str::vUtf8Append(out, c);
}

}  // namespace kal::definition::xml::details
