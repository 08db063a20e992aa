// Strict UTF-8 as XML 1.0 reads it: shortest forms only, no surrogates, nothing above
// U+10FFFF, and only characters of XML's Char production. Shared by the reader, which
// refuses anything else, and the writer, which sends anything else as base64.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
  const auto byte = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  const auto boTrail = [&byte](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  const std::size_t available = static_cast<std::size_t>(pEnd - p);
  const unsigned lead = byte(0);
  if (lead < 0xC2) {
    return 0;  // a trail byte, or the lead of an overlong two-byte form
  }
  if (lead < 0xE0) {
    return available >= 2 && boTrail(1) ? 2 : 0;
  }
  if (lead < 0xF0) {
    if (available < 3 || !boTrail(1) || !boTrail(2) || (lead == 0xE0 && byte(1) < 0xA0) ||
        (lead == 0xED && byte(1) >= 0xA0) || (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE)) {
      return 0;  // overlong, a surrogate, or U+FFFE / U+FFFF
    }
    return 3;
  }
  if (lead < 0xF5) {
    if (available < 4 || !boTrail(1) || !boTrail(2) || !boTrail(3) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)) {
      return 0;  // overlong, or above U+10FFFF
    }
    return 4;
  }
  return 0;
}

// Decodes the XML character at `p` and moves `p` past it; kNoCharacter (and `p` moved
// by one byte) when the bytes there are not one.
inline char32_t charDecode(const char*& p, const char* pEnd) {
  const auto lead = static_cast<unsigned char>(*p);
  if (lead < 0x80) {
    ++p;
    return boXmlChar(lead) ? lead : kNoCharacter;
  }
  const std::size_t length = multiByteCharLength(p, pEnd);
  if (length == 0) {
    ++p;
    return kNoCharacter;
  }
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    c = (c << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
  }
  p += length;
  return c;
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
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char bytes[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 2);
  } else if (c < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | (c >> 12)),
                          static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 4);
  }
}

}  // namespace kal::definition::xml::details
