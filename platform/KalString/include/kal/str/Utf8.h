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
  const auto byteAt = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  const unsigned lead = byteAt(0);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  const Utf8Char invalid{lead, 1, false};
  std::size_t length = 0;
  char32_t codePoint = 0;
  // The range the first trail byte must fall in excludes overlong forms, surrogates and
  // code points above U+10FFFF.
  unsigned trailLow = 0x80;
  unsigned trailHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    trailLow = lead == 0xE0 ? 0xA0 : 0x80;
    trailHigh = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    trailLow = lead == 0xF0 ? 0x90 : 0x80;
    trailHigh = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return invalid;
  }
  if (static_cast<std::size_t>(pEnd - p) < length) {
    return invalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned trail = byteAt(i);
    if (trail < trailLow || trail > trailHigh) {
      return invalid;
    }
    trailLow = 0x80;
    trailHigh = 0xBF;
    codePoint = (codePoint << 6) | (trail & 0x3F);
  }
  return {codePoint, length, true};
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
