// The converter's fast paths for runs of ASCII, shared by both directions, on any
// processor: text is read a 64-bit word at a time, 8 bytes of UTF-8 or 4 code units of
// UTF-16, through memcpy (a plain unaligned load). The shape of a conversion, vConvert,
// takes the paths as a parameter, so that vector forms (AsciiRunX86.h) can stand in.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace kal::str::details {

// The value of a code unit, unsigned whatever the signedness of the character type.
template <class TUnit>
constexpr std::uint32_t codeUnit(TUnit unit) {
  return static_cast<std::make_unsigned_t<TUnit>>(unit);
}

template <class TUnit>
constexpr std::size_t kUnitsPerWord = sizeof(std::uint64_t) / sizeof(TUnit);

template <class TUnit>
std::uint64_t wordRead(const TUnit* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bits of a word that are set in its units that are not ASCII.
template <class TUnit>
std::uint64_t nonAsciiBits(std::uint64_t word) {
  static_assert(sizeof(TUnit) == 1 || sizeof(TUnit) == 2);
  return word & (sizeof(TUnit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u);
}

// How many units of a word come before the first one with a bit of `marked` set.
template <class TUnit>
std::size_t unitsBeforeMarked(std::uint64_t marked) {
  const int bitsBefore = std::endian::native == std::endian::little ? std::countr_zero(marked)
                                                                    : std::countl_zero(marked);
  return static_cast<std::size_t>(bitsBefore) / (8 * sizeof(TUnit));
}

// Copies `size` units, each converted to TOut: a loop the compiler vectorises.
template <class TOut, class TIn>
void asciiCopy(const TIn* pIn, std::size_t size, TOut* pOut) {
  for (std::size_t k = 0; k < size; ++k) {
    pOut[k] = static_cast<TOut>(pIn[k]);
  }
}

// The ASCII paths a word at a time.
struct WordAscii {
  // Length of the run of ASCII units at the start of [p, p + size), measured a word at a time.
  template <class TUnit>
  static std::size_t runLength(const TUnit* p, std::size_t size) {
    std::size_t length = 0;
    for (; length + kUnitsPerWord<TUnit> <= size; length += kUnitsPerWord<TUnit>) {
      const std::uint64_t nonAscii = nonAsciiBits<TUnit>(wordRead(p + length));
      if (nonAscii != 0) {
        return length + unitsBeforeMarked<TUnit>(nonAscii);
      }
    }
    while (length < size && codeUnit(p[length]) < 0x80) {
      ++length;
    }
    return length;
  }

  // Copies the run of ASCII units at the start of [pIn, pIn + size) to `pOut`, each unit
  // converted to TOut, and returns its length: one pass, a word at a time. A word that holds
  // the run's end is still copied whole when the output has `outRoom` units for it (what
  // follows overwrites the units after the run, or an error drops the result), so a short run
  // costs one word.
  template <class TOut, class TIn>
  static std::size_t runCopy(const TIn* pIn, std::size_t size, TOut* pOut, std::size_t outRoom) {
    constexpr std::size_t kWordUnits = kUnitsPerWord<TIn>;
    std::size_t length = 0;
    for (; length + kWordUnits <= size; length += kWordUnits) {
      const std::uint64_t nonAscii = nonAsciiBits<TIn>(wordRead(pIn + length));
      if (nonAscii != 0) {
        const std::size_t run = unitsBeforeMarked<TIn>(nonAscii);
        if (outRoom - length >= kWordUnits) {
          asciiCopy(pIn + length, kWordUnits, pOut + length);
        } else {
          asciiCopy(pIn + length, run, pOut + length);
        }
        return length + run;
      }
      asciiCopy(pIn + length, kWordUnits, pOut + length);
    }
    for (; length < size && codeUnit(pIn[length]) < 0x80; ++length) {
      pOut[length] = static_cast<TOut>(pIn[length]);
    }
    return length;
  }
};

// The shape of both directions, with the ASCII paths of `Ascii`. Text that is ASCII throughout, the
// common case, is sized and copied without a count. Otherwise the ASCII prefix is copied, the rest
// is counted exactly (`lengthCount(rest)`) and converted (`restWrite(rest, pOut, pOutEnd)`, which
// advances pOut and returns how many units it converted), and an ill-formed rest empties the result
// before `vIllFormedThrow(source, index)` raises.
template <class Ascii, class TOut, class TIn, class LengthCount, class RestWrite,
          class IllFormedThrow>
void vConvert(std::basic_string<TOut>& sUtfOut, std::basic_string_view<TIn> sUtfIn,
              LengthCount lengthCount, RestWrite restWrite, IllFormedThrow vIllFormedThrow) {
  sUtfOut.clear();
  const std::size_t asciiPrefix = Ascii::runLength(sUtfIn.data(), sUtfIn.size());
  if (asciiPrefix == sUtfIn.size()) {
    sUtfOut.resize(asciiPrefix);
    asciiCopy(sUtfIn.data(), asciiPrefix, sUtfOut.data());
    return;
  }
  const std::basic_string_view<TIn> sRest = sUtfIn.substr(asciiPrefix);
  sUtfOut.resize(asciiPrefix + lengthCount(sRest));
  asciiCopy(sUtfIn.data(), asciiPrefix, sUtfOut.data());
  TOut* pOut = sUtfOut.data() + asciiPrefix;
  const std::size_t converted = restWrite(sRest, pOut, sUtfOut.data() + sUtfOut.size());
  if (converted < sRest.size()) {
    sUtfOut.clear();
    vIllFormedThrow(sUtfIn, asciiPrefix + converted);
  }
}

}  // namespace kal::str::details
