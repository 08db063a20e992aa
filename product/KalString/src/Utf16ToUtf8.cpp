// UTF-16 to UTF-8 in one validating pass over the source, into a result string sized
// exactly before it (see utf8Length). When the pass meets an unpaired surrogate, the result
// is emptied before the error is raised. The pass runs on the widest path the processor has
// (ConversionPath.h); every path stops at the same unpaired surrogate, because a vector
// step only takes blocks without surrogates and leaves the rest to the scalar code.
#include "AsciiRun.h"
#include "ConversionPath.h"
#include "kal/str/Utf16.h"
#include "kal/str/Utf8.h"
#include "kal/str/UtfConvert.h"
#include "kal/str/UtfError.h"

#if defined(__x86_64__)
#include <array>

#include "AsciiRunX86.h"
#endif

namespace kal::str::details {
namespace {

// The bytes that converting `sUtf16` writes: 1 to 3 a unit, 2 for each unit of a surrogate
// pair. Every unit adds on its own, so the count also covers the part of ill-formed text
// that is converted. The extra bytes of a block are summed in 16 bits, which the compiler
// vectorises, eight units a step; a block is short enough for its sum to fit.
std::size_t utf8Length(std::u16string_view sUtf16) {
  constexpr std::size_t kBlockUnits = 0x7FFF;
  std::size_t bytes = sUtf16.size();
  for (std::size_t start = 0; start < sUtf16.size(); start += kBlockUnits) {
    const std::u16string_view sBlock = sUtf16.substr(start, kBlockUnits);
    std::uint16_t extraBytes = 0;
    for (const char16_t unit : sBlock) {
      // A surrogate is at least 0x800 and takes that byte back.
      extraBytes +=
          static_cast<std::uint16_t>((unit >= 0x80) + (unit >= 0x800) - boSurrogate(unit));
    }
    bytes += extraBytes;
  }
  return bytes;
}

// Converts `sUtf16` up to its first unpaired surrogate, writing from `pOut` on and moving
// it past what is written; `pOutEnd` ends the room for the converted text. Runs of units of
// one length stay in their own loop, so that text in one script skips the dispatch. Returns
// the index of that surrogate, or the size of `sUtf16`.
template <class Ascii>
std::size_t utf8Write(std::u16string_view sUtf16, char*& pOut, const char* pOutEnd) {
  const char16_t* p = sUtf16.data();
  const std::size_t size = sUtf16.size();
  std::size_t i = 0;
  while (i < size) {
    std::uint32_t unit = p[i];
    if (unit < 0x80) {
      const std::size_t run =
          Ascii::runCopy(p + i, size - i, pOut, static_cast<std::size_t>(pOutEnd - pOut));
      i += run;
      pOut += run;
    } else if (unit < 0x800) {
      do {
        pOut = utf8TwoBytesWrite(unit, pOut);
        ++i;
      } while (i < size && (unit = p[i]) >= 0x80 && unit < 0x800);
    } else if (!boSurrogate(unit)) {
      do {
        pOut = utf8ThreeBytesWrite(unit, pOut);
        ++i;
      } while (i < size && (unit = p[i]) >= 0x800 && !boSurrogate(unit));
    } else if (boHighSurrogate(unit) && i + 1 < size && boLowSurrogate(p[i + 1])) {
      do {
        pOut = utf8FourBytesWrite(codePointOfPair(unit, p[i + 1]), pOut);
        i += 2;
      } while (i + 1 < size && boHighSurrogate(unit = p[i]) && boLowSurrogate(p[i + 1]));
    } else {
      return i;
    }
  }
  return size;
}

// Raises the UtfError that says why the surrogate at `i` is unpaired.
[[noreturn]] void vIllFormedThrow(std::u16string_view sUtf16, std::size_t i) {
  if (boLowSurrogate(sUtf16[i])) {
    throw UtfError("UTF-16 unpaired low surrogate", i);
  }
  if (i + 1 == sUtf16.size()) {
    throw UtfError("UTF-16 high surrogate at end", i);
  }
  throw UtfError("UTF-16 unpaired high surrogate", i);
}

template <class Ascii, auto lengthCount = utf8Length, class Output>
std::size_t convertWith(Output& output, std::u16string_view sUtfIn) {
  return convert<Ascii>(output, sUtfIn, lengthCount, utf8Write<Ascii>, vIllFormedThrow);
}

#if defined(__x86_64__)

// As utf8Length, eight units a step: 3 bytes a unit, less one for each unit below 0x80, one
// for each below 0x800 and one for each surrogate. The counts gather in 16-bit lanes, each
// step adding at most 3, and are summed every 8192 steps. The tail is counted in a copy
// padded with U+0000, each of which counts one byte that is taken back.
std::size_t utf8LengthSse2(std::u16string_view sUtf16) {
  const auto countOf = [](__m128i units, __m128i counts) {
    const __m128i ascii =
        _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(-0x80)), _mm_setzero_si128());
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(-0x800));
    const __m128i belowTwoKiB = _mm_cmpeq_epi16(high, _mm_setzero_si128());
    const __m128i surrogates = _mm_cmpeq_epi16(high, _mm_set1_epi16(-0x2800));
    return _mm_add_epi16(_mm_add_epi16(counts, ascii), _mm_add_epi16(belowTwoKiB, surrogates));
  };
  // The lanes hold minus the bytes taken back.
  const auto takenBackOf = [](__m128i counts) {
    const __m128i pairs = _mm_madd_epi16(counts, _mm_set1_epi16(-1));
    const __m128i quads = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, 0x4E));
    const __m128i sum = _mm_add_epi32(quads, _mm_shuffle_epi32(quads, 0xB1));
    return static_cast<std::size_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum)));
  };
  const char16_t* p = sUtf16.data();
  const std::size_t size = sUtf16.size();
  std::size_t takenBack = 0;
  std::size_t i = 0;
  while (size - i >= 8) {
    __m128i counts = _mm_setzero_si128();
    for (int step = 0; step < 8192 && size - i >= 8; ++step, i += 8) {
      counts = countOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), counts);
    }
    takenBack += takenBackOf(counts);
  }
  char16_t tail[8] = {};
  std::memcpy(tail, p + i, (size - i) * sizeof(char16_t));
  takenBack += takenBackOf(
      countOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)), _mm_setzero_si128()));
  // Each padding unit was counted as 3 bytes less 2 taken back.
  return 3 * (i + 8) - takenBack - (8 - (size - i));
}

// The AVX2 path converts eight units a step wherever they hold no surrogate: each unit is
// encoded into a 32-bit lane, its bytes from the lowest, and a byte shuffle per four lanes
// packs the bytes the units take. The shuffles, by which of the four units take two bytes
// or more (low four bits of the index) and three (high four bits):
struct LanePacking {
  std::array<std::uint8_t, 16> shuffle;
  std::uint8_t bytes;
};

constexpr std::array<LanePacking, 256> kLanePackings = [] {
  std::array<LanePacking, 256> packings{};
  for (std::size_t index = 0; index < packings.size(); ++index) {
    LanePacking& packing = packings[index];
    packing.shuffle.fill(0x80);  // the shuffle writes 0 there
    std::uint8_t bytes = 0;
    for (std::uint8_t lane = 0; lane < 4; ++lane) {
      const std::uint8_t length = 1 + (index >> lane & 1) + (index >> (4 + lane) & 1);
      for (std::uint8_t k = 0; k < length; ++k) {
        packing.shuffle[bytes++] = static_cast<std::uint8_t>(4 * lane + k);
      }
    }
    packing.bytes = bytes;
  }
  return packings;
}();

// The most bytes a step stores: the first four lanes' bytes (at most 12) and then 16.
constexpr std::size_t kStepStoreBytes = 28;

// Converts the eight units at `p` when none of them is a surrogate, moving `pOut`, which
// must have kStepStoreBytes of room, past their bytes, and returns 8. Otherwise writes
// nothing and returns how many units come before the first surrogate.
KAL_STR_AVX2 std::size_t eightUnitsWrite(const char16_t* p, char*& pOut) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i surrogates =
      _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(-0x800)), _mm_set1_epi16(-0x2800));
  if (const auto surrogateBytes = static_cast<unsigned>(_mm_movemask_epi8(surrogates));
      surrogateBytes != 0) {
    return static_cast<std::size_t>(std::countr_zero(surrogateBytes)) / 2;
  }
  const __m256i unit = _mm256_cvtepu16_epi32(units);
  const __m256i low6 = _mm256_and_si256(unit, _mm256_set1_epi32(0x3F));
  const __m256i shifted6 = _mm256_srli_epi32(unit, 6);
  const __m256i middle6 = _mm256_and_si256(shifted6, _mm256_set1_epi32(0x3F));
  const __m256i lowContinuation = _mm256_or_si256(low6, _mm256_set1_epi32(0x80));
  const __m256i twoBytes = _mm256_or_si256(_mm256_or_si256(shifted6, _mm256_set1_epi32(0xC0)),
                                           _mm256_slli_epi32(lowContinuation, 8));
  const __m256i threeBytes = _mm256_or_si256(
      _mm256_or_si256(_mm256_srli_epi32(unit, 12), _mm256_set1_epi32(0xE0)),
      _mm256_or_si256(_mm256_slli_epi32(_mm256_or_si256(middle6, _mm256_set1_epi32(0x80)), 8),
                      _mm256_slli_epi32(lowContinuation, 16)));
  const __m256i atLeastTwo = _mm256_cmpgt_epi32(unit, _mm256_set1_epi32(0x7F));
  const __m256i three = _mm256_cmpgt_epi32(unit, _mm256_set1_epi32(0x7FF));
  const __m256i encoded =
      _mm256_blendv_epi8(_mm256_blendv_epi8(unit, twoBytes, atLeastTwo), threeBytes, three);
  const auto twoMask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(atLeastTwo)));
  const auto threeMask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(three)));
  const LanePacking& first = kLanePackings[(twoMask & 0xF) | (threeMask & 0xF) << 4];
  const LanePacking& second = kLanePackings[twoMask >> 4 | (threeMask >> 4) << 4];
  const __m128i firstShuffle =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(first.shuffle.data()));
  const __m128i secondShuffle =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(second.shuffle.data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut),
                   _mm_shuffle_epi8(_mm256_castsi256_si128(encoded), firstShuffle));
  pOut += first.bytes;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut),
                   _mm_shuffle_epi8(_mm256_extracti128_si256(encoded, 1), secondShuffle));
  pOut += second.bytes;
  return 8;
}

// Converts the code point at `i` (one unit or a surrogate pair), moving `i` and `pOut` past
// it. Returns false at an unpaired surrogate.
bool boCodePointWrite(const char16_t* p, std::size_t size, std::size_t& i, char*& pOut) {
  const std::uint32_t unit = p[i];
  if (unit < 0x80) {
    *pOut++ = static_cast<char>(unit);
  } else if (unit < 0x800) {
    pOut = utf8TwoBytesWrite(unit, pOut);
  } else if (!boSurrogate(unit)) {
    pOut = utf8ThreeBytesWrite(unit, pOut);
  } else if (boHighSurrogate(unit) && i + 1 < size && boLowSurrogate(p[i + 1])) {
    pOut = utf8FourBytesWrite(codePointOfPair(unit, p[i + 1]), pOut);
    ++i;
  } else {
    return false;
  }
  ++i;
  return true;
}

// As eightUnitsWrite for the last `units` units (at most eight) of the source, or for
// units too near the end of the output to store into it: through a copy padded with U+0000,
// each of which takes one byte at the end, and a buffer of its own.
KAL_STR_AVX2 std::size_t lastUnitsWrite(const char16_t* p, std::size_t units, char*& pOut) {
  char16_t padded[8] = {};
  std::memcpy(padded, p, units * sizeof(char16_t));
  char bytes[kStepStoreBytes];
  char* pBytes = bytes;
  const std::size_t clean = eightUnitsWrite(padded, pBytes);
  if (clean != 8) {
    return clean;
  }
  const auto written = static_cast<std::size_t>(pBytes - bytes) - (8 - units);
  std::memcpy(pOut, bytes, written);
  pOut += written;
  return 8;
}

// As utf8Write, a vector step at a time: sixteen units of ASCII, else eight units of one to three
// bytes each; eight units with a surrogate go one code point at a time up to and through it. Only
// whole vectors of ASCII take the ASCII step, so that in text that changes script often the step
// taken is easy to predict. Near the end of the source or of the room, the steps fall back to
// single code points.
KAL_STR_AVX2 std::size_t utf8WriteAvx2(std::u16string_view sUtf16, char*& pOut,
                                       const char* pOutEnd) {
  const char16_t* p = sUtf16.data();
  const std::size_t size = sUtf16.size();
  std::size_t i = 0;
  while (i < size) {
    const auto room = static_cast<std::size_t>(pOutEnd - pOut);
    if (size - i >= 16 && room >= 16) {
      const auto* pLoad = reinterpret_cast<const __m128i*>(p + i);
      const __m128i low = _mm_loadu_si128(pLoad);
      const __m128i high = _mm_loadu_si128(pLoad + 1);
      if ((nonAsciiBits16(low) | nonAsciiBits16(high)) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_packus_epi16(low, high));
        i += 16;
        pOut += 16;
        continue;
      }
    }
    std::size_t clean;
    if (size - i >= 8 && room >= kStepStoreBytes) {
      clean = eightUnitsWrite(p + i, pOut);
      if (clean == 8) {
        i += 8;
        continue;
      }
    } else {
      const std::size_t units = size - i < 8 ? size - i : 8;
      clean = lastUnitsWrite(p + i, units, pOut);
      if (clean == 8) {
        i += units;
        continue;
      }
    }
    for (const std::size_t through = i + clean + 1; i < through;) {
      if (!boCodePointWrite(p, size, i, pOut)) {
        return i;
      }
    }
  }
  return size;
}

// Below this many units after the ASCII prefix, the loops over runs of one length are
// quicker than the vector steps (measured on words of changing scripts, 32 code points).
constexpr std::size_t kAvx2StepsMinUnits = 64;

template <class Output>
[[gnu::flatten]] KAL_STR_AVX2 std::size_t convertAvx2(Output& output, std::u16string_view sUtfIn) {
  return convert<Avx2Ascii>(
      output, sUtfIn, utf8LengthSse2,
      [](std::u16string_view sRest, char*& pOut, const char* pOutEnd) {
        return sRest.size() < kAvx2StepsMinUnits ? utf8Write<Sse2Ascii>(sRest, pOut, pOutEnd)
                                                 : utf8WriteAvx2(sRest, pOut, pOutEnd);
      },
      vIllFormedThrow);
}

#endif

// The conversion into `output` on the path conversions take now.
template <class Output>
std::size_t convertOnPath(Output& output, std::u16string_view sUtfIn) {
  switch (conversionPathGet()) {
#if defined(__x86_64__)
    case ConversionPath::kAvx2:
      return convertAvx2(output, sUtfIn);
    case ConversionPath::kSse2:
      return convertWith<Sse2Ascii, utf8LengthSse2>(output, sUtfIn);
#endif
    default:
      return convertWith<WordAscii>(output, sUtfIn);
  }
}

}  // namespace

template <>
void vUtfConvertImpl<char, char16_t>(std::string& sUtfOut, std::u16string_view sUtfIn) {
  StringOutput<char> output{sUtfOut};
  convertOnPath(output, sUtfIn);
}

template <>
std::size_t utfConvertInto<char, char16_t>(std::u16string_view sUtfIn, char* pOut,
                                           std::size_t capacity) {
  return rangeConvert(sUtfIn, pOut, capacity,
                      [](auto& output, auto sIn) { return convertOnPath(output, sIn); });
}

}  // namespace kal::str::details
