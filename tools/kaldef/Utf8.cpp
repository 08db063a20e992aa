/*
 * Decodes UTF-8 one character at a time and checks whole texts by stepping through them with the
 * same decoder. Malformed input is reported in the result, one byte at a time, so a caller that
 * advances by m_length always moves on.
 */
#include "kaldef/Utf8.h"

namespace kal::tools {

Utf8Char utf8CharAt(std::string_view text, std::size_t offset) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const unsigned lead = byteAt(0);
  // A length of 1 makes decoding resume at the very next byte: E2 82 41 gives two invalid bytes,
  // then 'A'.
  Utf8Char invalid{lead, 1, false};
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t length = 0;
  char32_t codePoint = 0;
  // The range the first trail byte must fall in excludes overlong forms, surrogates and
  // code points above U+10FFFF.
  unsigned trailLow = 0x80;
  unsigned trailHigh = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms.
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
  // Checked before any trail byte is read, so a sequence cut off by the end of the text is
  // invalid.
  if (text.size() - offset < length) {
    return invalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned trail = byteAt(i);
    const unsigned low = i == 1 ? trailLow : 0x80;
    const unsigned high = i == 1 ? trailHigh : 0xBF;
    if (trail < low || trail > high) {
      return invalid;
    }
    // Each trail byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    codePoint = (codePoint << 6) | (trail & 0x3F);
  }
  return {codePoint, length, true};
}

bool boUtf8Valid(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Char c = utf8CharAt(text, offset);
    if (!c.m_boValid) {
      return false;
    }
    offset += c.m_length;
  }
  return true;
}

}  // namespace kal::tools
