// The converter's fast paths for runs of ASCII, shared by both directions, on any
// processor: text is read a 64-bit word at a time, 8 bytes of UTF-8 or 4 code units of
// UTF-16, through memcpy (a plain unaligned load). The shape of a conversion, convert,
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

// Where a conversion writes its result: a string it sizes for the result, or a caller's
// range of `capacity` units, which takes a result only when it fits.
template <class TOut>
struct StringOutput {
  std::basic_string<TOut>& sOut;

  TOut* pRoomFor(std::size_t size) {
    sOut.clear();  // nothing of the old content is copied when the string grows
    sOut.resize(size);
    return sOut.data();
  }
  void vDrop() noexcept { sOut.clear(); }
};

template <class TOut>
struct RangeOutput {
  TOut* pOut;
  std::size_t capacity;

  TOut* pRoomFor(std::size_t size) const { return size <= capacity ? pOut : nullptr; }
  void vDrop() const noexcept {}
};

// Converts `sUtfIn` into the caller's range with `convertOnPath(output, sUtfIn)` and returns
// the result's size. A result that does not fit is still converted, into a scratch string,
// so that ill-formed text is refused as such whatever the room.
template <class TOut, class TIn, class ConvertOnPath>
std::size_t rangeConvert(std::basic_string_view<TIn> sUtfIn, TOut* pOut, std::size_t capacity,
                         ConvertOnPath convertOnPath) {
  RangeOutput<TOut> output{pOut, capacity};
  const std::size_t size = convertOnPath(output, sUtfIn);
  if (size > capacity) {
    std::basic_string<TOut> sChecked;
    StringOutput<TOut> checked{sChecked};
    convertOnPath(checked, sUtfIn);
  }
  return size;
}

// The shape of both directions, with the ASCII paths of `Ascii`, into `output` (above). Text that
// is ASCII throughout, the common case, is sized and copied without a count. Otherwise the ASCII
// prefix is copied, the rest is counted exactly (`lengthCount(rest)`) and converted
// (`restWrite(rest, pOut, pOutEnd)`, which advances pOut and returns how many units it
// converted), and an ill-formed rest drops the result before `vIllFormedThrow(source, index)`
// raises. Returns the result's size; when the output has no room for it, nothing is written and
// the part of the source after its ASCII prefix is not checked.
template <class Ascii, class Output, class TIn, class LengthCount, class RestWrite,
          class IllFormedThrow>
std::size_t convert(Output& output, std::basic_string_view<TIn> sUtfIn, LengthCount lengthCount,
                    RestWrite restWrite, IllFormedThrow vIllFormedThrow) {
  const std::size_t asciiPrefix = Ascii::runLength(sUtfIn.data(), sUtfIn.size());
  if (asciiPrefix == sUtfIn.size()) {
    if (auto* pOut = output.pRoomFor(asciiPrefix)) {
      asciiCopy(sUtfIn.data(), asciiPrefix, pOut);
    }
    return asciiPrefix;
  }
  const std::basic_string_view<TIn> sRest = sUtfIn.substr(asciiPrefix);
  const std::size_t size = asciiPrefix + lengthCount(sRest);
  auto* const pStart = output.pRoomFor(size);
  if (pStart == nullptr) {
    return size;
  }
  asciiCopy(sUtfIn.data(), asciiPrefix, pStart);
  auto* pOut = pStart + asciiPrefix;
  const std::size_t converted = restWrite(sRest, pOut, pStart + size);
  if (converted < sRest.size()) {
    output.vDrop();
    vIllFormedThrow(sUtfIn, asciiPrefix + converted);
  }
  return size;
}

}  // namespace kal::str::details
