// The textbook encodings of one code point, written out independently of the converter.
#pragma once

#include <string>

namespace kal::test {

// Appends one code point to the caller's string, as UTF-8 by ranges of its value or as UTF-16 in
// one unit or a surrogate pair. Neither function checks its argument: 0xD800 comes out as the
// bytes ED A0 80 or as a lone unit, which lets a test build input that must be refused.
inline void vReferenceUtf8Append(char32_t codePoint, std::string& sUtf8) {
  if (codePoint < 0x80) {
    sUtf8 += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    sUtf8 += static_cast<char>(0xC0 | (codePoint >> 6));
    sUtf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    sUtf8 += static_cast<char>(0xE0 | (codePoint >> 12));
    sUtf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    sUtf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    sUtf8 += static_cast<char>(0xF0 | (codePoint >> 18));
    sUtf8 += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    sUtf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    sUtf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

inline void vReferenceUtf16Append(char32_t codePoint, std::u16string& sUtf16) {
  if (codePoint < 0x10000) {
    sUtf16 += static_cast<char16_t>(codePoint);
  } else {
    // 0x1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten, 0x200,
    // give 0xDE00.
    sUtf16 += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    sUtf16 += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
  }
}

}  // namespace kal::test
