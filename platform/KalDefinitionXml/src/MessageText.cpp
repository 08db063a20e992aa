/*
 * Decodes character by character, keeping printable ones and escaping the rest; the limit of 48
 * counts characters or escaped bytes, not output length.
 */
#include "MessageText.h"

#include "Utf8.h"

namespace kal::definition::xml::details {

std::string sQuoted(std::string_view text) {
  constexpr std::size_t kShown = 48;
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string sQuoted = "'";
  const char* p = text.data();
  const char* const pEnd = p + text.size();
  for (std::size_t shown = 0; p != pEnd && shown < kShown; ++shown) {
    const char* const pStart = p;
    const char32_t c = charDecode(p, pEnd);
    if (c >= 0x20 && c != kNoCharacter && !(c >= 0x7F && c <= 0x9F)) {
      sQuoted.append(pStart, p);
    } else {
      // Only one byte is consumed, so decoding resumes at the very next one; a TAB becomes \x09.
      p = pStart + 1;
      const auto byte = static_cast<unsigned char>(*pStart);
      sQuoted += "\\x";
      sQuoted += kHex[byte >> 4];
      sQuoted += kHex[byte & 0xF];
    }
  }
  sQuoted += p == pEnd ? "'" : "'...";
  return sQuoted;
}

}  // namespace kal::definition::xml::details
