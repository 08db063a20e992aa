// Texts in messages, so that a message stays one readable line of valid UTF-8 whatever
// bytes the text holds. Disturbing characters are the C0 controls, DEL, the C1 controls,
// U+2028, U+2029, and every byte that is not part of well-formed UTF-8; everything else
// is shown as it is.
#pragma once

#include <string>
#include <string_view>

#include "kal/str/Utf8.h"

namespace kal::str {

inline bool boDisturbing(const Utf8Char& c) {
  const char32_t cp = c.m_codePoint;
  return !c.m_boValid || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Appends `text` in runs; each character for which `boEscaped(c)` holds is replaced by
// what `vReplace(c, bytes)` appends, given the character and its bytes.
template <class Escaped, class Replace>
void vEscapedRunsAppend(std::string& out, std::string_view text, Escaped boEscaped,
                        Replace vReplace) {
  std::size_t runStart = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Char c = utf8CharAt(text, offset);
    if (boEscaped(c)) {
      out.append(text.substr(runStart, offset - runStart));
      vReplace(c, text.substr(offset, c.m_length));
      runStart = offset + c.m_length;
    }
    offset += c.m_length;
  }
  out.append(text.substr(runStart));
}

// Appends two hexadecimal digits (0-9, A-F) of `byte`.
inline void vHexByteAppend(std::string& out, unsigned char byte) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

// Appends `text` for a message: each byte of a disturbing character as \xHH.
inline void vMessageTextAppend(std::string& out, std::string_view text) {
  vEscapedRunsAppend(out, text, boDisturbing, [&out](const Utf8Char&, std::string_view bytes) {
    for (const char byte : bytes) {
      out += "\\x";
      vHexByteAppend(out, static_cast<unsigned char>(byte));
    }
  });
}

}  // namespace kal::str
