// UTF-8 one character at a time, for every library of the product: the one strict
// decoder (shortest forms only, no surrogates, nothing above U+10FFFF) and the one
// encoder. The converter behind vUtfConvertImpl writes its runs with the same encoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kal::str {

// One character of a text, or one byte that does not start a well-formed sequence.
struct Utf8Char {
  char32_t m_codePoint = 0;  // the character; the byte's value when m_boValid is false
  std::size_t m_length = 1;  // bytes taken from the text
  bool m_boValid = false;
};

// Decodes the character that starts at `p`. REQUIRES: p < pEnd.
inline Utf8Char utf8CharDecode(const char* p, const char* pEnd) {
  const unsigned lead = static_cast<unsigned char>(p[0]);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  const Utf8Char invalid{lead, 1, false};
  const auto available = static_cast<std::size_t>(pEnd - p);
  // The six bits a trail byte carries, or 0x40 and above for any other byte.
  const auto trail = [p](std::size_t i) -> char32_t {
    return static_cast<unsigned char>(p[i]) ^ 0x80u;
  };
  if (lead < 0xC2) {
    return invalid;  // a trail byte, or the lead of an overlong two-byte form
  }
  if (lead < 0xE0) {
    if (available < 2 || trail(1) >= 0x40) {
      return invalid;
    }
    return {(lead & 0x1F) << 6 | trail(1), 2, true};
  }
  if (lead < 0xF0) {
    if (available < 3 || (trail(1) | trail(2)) >= 0x40) {
      return invalid;
    }
    const char32_t c = (lead & 0x0F) << 12 | trail(1) << 6 | trail(2);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) {
      return invalid;  // overlong, or a surrogate
    }
    return {c, 3, true};
  }
  if (lead < 0xF5) {
    if (available < 4 || (trail(1) | trail(2) | trail(3)) >= 0x40) {
      return invalid;
    }
    const char32_t c = (lead & 0x07) << 18 | trail(1) << 12 | trail(2) << 6 | trail(3);
    if (c < 0x10000 || c > 0x10FFFF) {
      return invalid;  // overlong, or above U+10FFFF
    }
    return {c, 4, true};
  }
  return invalid;
}

// The same for the character that starts at `offset`. REQUIRES: offset < text.size().
inline Utf8Char utf8CharAt(std::string_view text, std::size_t offset) {
  return utf8CharDecode(text.data() + offset, text.data() + text.size());
}

// True when every byte of `text` belongs to a well-formed sequence.
inline bool boUtf8Valid(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Char c = utf8CharAt(text, offset);
    if (!c.m_boValid) {
      return false;
    }
    offset += c.m_length;
  }
  return true;
}

// Writes a character of the given length from `pOut` on and returns the end: 2 bytes for
// U+0080 to U+07FF, 3 up to U+FFFF, 4 above.
inline char* utf8TwoBytesWrite(char32_t c, char* pOut) {
  pOut[0] = static_cast<char>(0xC0 | c >> 6);
  pOut[1] = static_cast<char>(0x80 | (c & 0x3F));
  return pOut + 2;
}
inline char* utf8ThreeBytesWrite(char32_t c, char* pOut) {
  pOut[0] = static_cast<char>(0xE0 | c >> 12);
  pOut[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  pOut[2] = static_cast<char>(0x80 | (c & 0x3F));
  return pOut + 3;
}
inline char* utf8FourBytesWrite(char32_t c, char* pOut) {
  pOut[0] = static_cast<char>(0xF0 | c >> 18);
  pOut[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  pOut[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  pOut[3] = static_cast<char>(0x80 | (c & 0x3F));
  return pOut + 4;
}

// Appends the UTF-8 form of the code point `c` (at most U+10FFFF).
inline void vUtf8Append(std::string& out, char32_t c) {
  char bytes[4];
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    utf8TwoBytesWrite(c, bytes);
    out.append(bytes, 2);
  } else if (c < 0x10000) {
    utf8ThreeBytesWrite(c, bytes);
    out.append(bytes, 3);
  } else {
    utf8FourBytesWrite(c, bytes);
    out.append(bytes, 4);
  }
}

}  // namespace kal::str
