// UTF-16 one code point at a time, for every library of the product and for the host
// runtime's stand-in: which units are surrogates, the code point of a pair, and the one
// strict decoder of a code point. Header only, on the standard library alone. The
// converter behind vUtfConvertImpl reads its surrogates with the same pieces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kal::str {

constexpr bool boSurrogate(std::uint32_t unit) {
  return (unit & 0xF800) == 0xD800;
}
constexpr bool boHighSurrogate(std::uint32_t unit) {
  return (unit & 0xFC00) == 0xD800;
}
constexpr bool boLowSurrogate(std::uint32_t unit) {
  return (unit & 0xFC00) == 0xDC00;
}

// The code point of the surrogate pair `high`, `low`.
constexpr char32_t codePointOfPair(std::uint32_t high, std::uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// One code point of a text: a unit, a surrogate pair, or one unpaired surrogate.
struct Utf16Char {
  char32_t m_codePoint = 0;  // the code point; the surrogate's value when m_boValid is false
  std::size_t m_length = 1;  // units taken from the text
  bool m_boValid = false;
};

// Decodes the code point that starts at `p`. REQUIRES: p < pEnd.
constexpr Utf16Char utf16CharDecode(const char16_t* p, const char16_t* pEnd) {
  const std::uint32_t unit = p[0];
  if (!boSurrogate(unit)) {
    return {unit, 1, true};
  }
  if (boHighSurrogate(unit) && pEnd - p >= 2 && boLowSurrogate(p[1])) {
    return {codePointOfPair(unit, p[1]), 2, true};
  }
  return {unit, 1, false};
}

}  // namespace kal::str
