// The converter's fast path for runs of ASCII, shared by both directions. Runs are
// measured a 64-bit word at a time: 8 bytes of UTF-8 or 4 code units of UTF-16, read
// through memcpy (a plain unaligned load).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kal::str::details {

// The value of a code unit, unsigned whatever the signedness of the character type.
template <class TUnit>
constexpr std::uint32_t codeUnit(TUnit unit) {
  return static_cast<std::make_unsigned_t<TUnit>>(unit);
}

// Length of the run of ASCII units at the start of [p, p + size), measured a word at a time.
template <class TUnit>
std::size_t asciiRunLength(const TUnit* p, std::size_t size) {
  static_assert(sizeof(TUnit) == 1 || sizeof(TUnit) == 2);
  constexpr std::size_t kUnitsPerWord = sizeof(std::uint64_t) / sizeof(TUnit);
  // The bits that make a unit non-ASCII.
  constexpr std::uint64_t kNonAsciiBits =
      sizeof(TUnit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u;
  std::size_t length = 0;
  for (; length + kUnitsPerWord <= size; length += kUnitsPerWord) {
    std::uint64_t word;
    std::memcpy(&word, p + length, sizeof word);
    const std::uint64_t nonAscii = word & kNonAsciiBits;
    if (nonAscii != 0) {
      // The first unit in memory order holds the first marked bit in that order.
      const int bitsBefore = std::endian::native == std::endian::little
                                 ? std::countr_zero(nonAscii)
                                 : std::countl_zero(nonAscii);
      return length + static_cast<std::size_t>(bitsBefore) / (8 * sizeof(TUnit));
    }
  }
  while (length < size && codeUnit(p[length]) < 0x80) {
    ++length;
  }
  return length;
}

// Copies the run of ASCII units at the start of [pIn, pIn + size) to `pOut`, each unit
// converted to TOut, and returns its length. Mixed text has short runs, which go unit by
// unit; once a run proves long, the rest of it is measured a word at a time and copied in
// one loop that the compiler can vectorise.
template <class TOut, class TIn>
std::size_t asciiRunCopy(const TIn* pIn, std::size_t size, TOut* pOut) {
  constexpr std::size_t kShortRun = 16;
  std::size_t length = 0;
  for (; length < size && codeUnit(pIn[length]) < 0x80; ++length) {
    if (length == kShortRun) {
      const std::size_t end = length + asciiRunLength(pIn + length, size - length);
      for (; length < end; ++length) {
        pOut[length] = static_cast<TOut>(pIn[length]);
      }
      return length;
    }
    pOut[length] = static_cast<TOut>(pIn[length]);
  }
  return length;
}

}  // namespace kal::str::details
