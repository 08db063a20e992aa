// UTF-8 to UTF-16 in one validating pass over the source, into a result string sized
// exactly before it (see utf16Length). When the pass meets an ill-formed sequence, the
// result is emptied before the error is raised. The pass runs on the widest path the
// processor has (ConversionPath.h); every path stops at the same ill-formed sequence,
// because a vector step only takes what it has checked to be well formed and leaves the
// rest to the scalar code.
#include "AsciiRun.h"
#include "ConversionPath.h"
#include "kal/str/UtfConvert.h"
#include "kal/str/UtfError.h"

#if defined(__x86_64__)
#include "AsciiRunX86.h"
#endif

namespace kal::str::details {
namespace {

constexpr bool boContinuation(std::uint32_t byte) {
  return (byte & 0xC0) == 0x80;
}

constexpr bool boSurrogate(std::uint32_t codePoint) {
  return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// The code units that converting `sUtf8` writes: one for each byte that is not a
// continuation byte, one more for a lead of four bytes. Every byte adds on its own, so the
// count also covers the part of ill-formed text that is converted. The units of a block are
// summed in 16 bits, which the compiler vectorises; a block is short enough for its sum to
// fit.
std::size_t utf16Length(std::string_view sUtf8) {
  constexpr std::size_t kBlockBytes = 0x7FFF;
  std::size_t units = 0;
  for (std::size_t start = 0; start < sUtf8.size(); start += kBlockBytes) {
    const std::string_view sBlock = sUtf8.substr(start, kBlockBytes);
    std::uint16_t blockUnits = 0;
    for (const char byte : sBlock) {
      const std::uint32_t value = codeUnit(byte);
      blockUnits += static_cast<std::uint16_t>(!boContinuation(value) + (value >= 0xF0));
    }
    units += blockUnits;
  }
  return units;
}

// The four bytes from `p` as one value, the first byte lowest, whatever the machine's byte
// order. Bytes beyond `available` read as 0, which continues no sequence.
inline std::uint32_t fourBytesRead(const char* p, std::size_t available) {
  if (available >= 4) {
    return codeUnit(p[0]) | codeUnit(p[1]) << 8 | codeUnit(p[2]) << 16 | codeUnit(p[3]) << 24;
  }
  std::uint32_t bytes = 0;
  for (std::size_t k = 0; k < available; ++k) {
    bytes |= codeUnit(p[k]) << 8 * k;
  }
  return bytes;
}

// The bit patterns of the sequences of 2, 3 and 4 bytes as fourBytesRead gives them,
// the lead byte lowest: 110xxxxx 10xxxxxx, 1110xxxx 10xxxxxx 10xxxxxx and
// 11110xxx 10xxxxxx 10xxxxxx 10xxxxxx.
constexpr std::uint32_t kTwoBytesMask = 0xC0E0;
constexpr std::uint32_t kTwoBytes = 0x80C0;
constexpr std::uint32_t kThreeBytesMask = 0xC0C0F0;
constexpr std::uint32_t kThreeBytes = 0x8080E0;
constexpr std::uint32_t kFourBytesMask = 0xC0C0C0F8;
constexpr std::uint32_t kFourBytes = 0x808080F0;

// The sequences of 2, 3 and 4 bytes in `bytes` (as fourBytesRead gives them): whether their
// value is allowed (not overlong, no surrogate, not above U+10FFFF), and writing their units.
constexpr bool boTwoBytesValid(std::uint32_t bytes) {
  // The leads 0xC0 and 0xC1 could only encode ASCII: overlong.
  return (bytes & 0x1E) != 0;
}
void vTwoBytesWrite(std::uint32_t bytes, char16_t*& pOut) {
  *pOut++ = static_cast<char16_t>((bytes & 0x1F) << 6 | (bytes >> 8 & 0x3F));
}

constexpr std::uint32_t threeBytesValue(std::uint32_t bytes) {
  return (bytes & 0x0F) << 12 | (bytes >> 2 & 0xFC0) | (bytes >> 16 & 0x3F);
}
constexpr bool boThreeBytesValid(std::uint32_t codePoint) {
  return codePoint >= 0x800 && !boSurrogate(codePoint);
}

constexpr std::uint32_t fourBytesValue(std::uint32_t bytes) {
  return (bytes & 0x07) << 18 | (bytes << 4 & 0x3F000) | (bytes >> 10 & 0xFC0) |
         (bytes >> 24 & 0x3F);
}
constexpr bool boFourBytesValid(std::uint32_t codePoint) {
  return codePoint >= 0x10000 && codePoint <= 0x10FFFF;
}
void vSurrogatePairWrite(std::uint32_t codePoint, char16_t*& pOut) {
  *pOut++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
  *pOut++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

// The vector steps over runs of sequences of one length (see the x86 forms below): none here.
struct ScalarRuns {
  static std::size_t twoByteRun(const char*, std::size_t, char16_t*&, std::size_t) { return 0; }
  static std::size_t threeByteRun(const char*, std::size_t, char16_t*&, std::size_t) { return 0; }
};

// Converts `sUtf8` up to its first ill-formed sequence, writing from `pOut` on and moving it
// past what is written; `pOutEnd` ends the room for the converted text. Runs of sequences of
// one length stay in their own loop, so that text in one script skips the dispatch; the
// vector steps of `Runs` take the whole blocks of such a run that they check to be well
// formed, and the loop the rest. Returns the index of that sequence, or the size of `sUtf8`.
template <class Ascii, class Runs>
std::size_t utf16Write(std::string_view sUtf8, char16_t*& pOut, const char16_t* pOutEnd) {
  const char* p = sUtf8.data();
  const std::size_t size = sUtf8.size();
  std::size_t i = 0;
  while (i < size) {
    if (codeUnit(p[i]) < 0x80) {
      const std::size_t run =
          Ascii::runCopy(p + i, size - i, pOut, static_cast<std::size_t>(pOutEnd - pOut));
      i += run;
      pOut += run;
      continue;
    }
    const auto room = static_cast<std::size_t>(pOutEnd - pOut);
    std::uint32_t bytes = fourBytesRead(p + i, size - i);
    if ((bytes & kTwoBytesMask) == kTwoBytes) {
      if (const std::size_t vectored = Runs::twoByteRun(p + i, size - i, pOut, room)) {
        i += vectored;
        continue;
      }
      do {
        if (!boTwoBytesValid(bytes)) {
          return i;
        }
        vTwoBytesWrite(bytes, pOut);
        i += 2;
      } while (i < size && ((bytes = fourBytesRead(p + i, size - i)) & kTwoBytesMask) == kTwoBytes);
    } else if ((bytes & kThreeBytesMask) == kThreeBytes) {
      if (const std::size_t vectored = Runs::threeByteRun(p + i, size - i, pOut, room)) {
        i += vectored;
        continue;
      }
      do {
        const std::uint32_t codePoint = threeBytesValue(bytes);
        if (!boThreeBytesValid(codePoint)) {
          return i;
        }
        *pOut++ = static_cast<char16_t>(codePoint);
        i += 3;
      } while (i < size &&
               ((bytes = fourBytesRead(p + i, size - i)) & kThreeBytesMask) == kThreeBytes);
    } else if ((bytes & kFourBytesMask) == kFourBytes) {
      do {
        const std::uint32_t codePoint = fourBytesValue(bytes);
        if (!boFourBytesValid(codePoint)) {
          return i;
        }
        vSurrogatePairWrite(codePoint, pOut);
        i += 4;
      } while (i < size &&
               ((bytes = fourBytesRead(p + i, size - i)) & kFourBytesMask) == kFourBytes);
    } else {
      return i;
    }
  }
  return size;
}

// Raises the UtfError that says why the sequence at `i` is ill formed. Its structure is
// judged first (lead byte, continuation bytes, all of them present), then its value.
[[noreturn]] void vIllFormedThrow(std::string_view sUtf8, std::size_t i) {
  const std::uint32_t lead = codeUnit(sUtf8[i]);
  // Continuation bytes, the overlong leads 0xC0 and 0xC1, and leads beyond U+10FFFF.
  if (lead < 0xC2 || lead > 0xF4) {
    throw UtfError("UTF-8 invalid lead byte", i);
  }
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k == sUtf8.size()) {
      throw UtfError("UTF-8 truncated sequence", i);
    }
    if (!boContinuation(codeUnit(sUtf8[i + k]))) {
      throw UtfError("UTF-8 bad continuation byte", i);
    }
  }
  // Only the value is wrong.
  constexpr std::uint32_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  std::uint32_t codePoint = lead & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) {
    codePoint = codePoint << 6 | (codeUnit(sUtf8[i + k]) & 0x3F);
  }
  if (codePoint < kShortest[length]) {
    throw UtfError("UTF-8 overlong encoding", i);
  }
  if (boSurrogate(codePoint)) {
    throw UtfError("UTF-8 encoded surrogate", i);
  }
  throw UtfError("UTF-8 code point above U+10FFFF", i);
}

template <class Ascii, class Runs, auto lengthCount = utf16Length, class Output>
std::size_t convertWith(Output& output, std::string_view sUtfIn) {
  return convert<Ascii>(output, sUtfIn, lengthCount, utf16Write<Ascii, Runs>, vIllFormedThrow);
}

#if defined(__x86_64__)

// As utf16Length, 16 bytes a step: the counts gather in bytes, each step adding at most 2
// to a byte, and are summed every 127 steps. The tail is counted in a copy padded with
// zero bytes, each of which counts one unit that is taken back.
std::size_t utf16LengthSse2(std::string_view sUtf8) {
  const auto countOf = [](__m128i bytes, __m128i counts) {
    // Continuation bytes are below -64 as signed bytes, leads of four bytes from -16 to -1.
    const __m128i starts = _mm_cmpgt_epi8(bytes, _mm_set1_epi8(-65));
    const __m128i fourLeads = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-17)),
                                            _mm_cmplt_epi8(bytes, _mm_setzero_si128()));
    return _mm_sub_epi8(_mm_sub_epi8(counts, starts), fourLeads);
  };
  const auto sumOf = [](__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  };
  const char* p = sUtf8.data();
  const std::size_t size = sUtf8.size();
  std::size_t units = 0;
  std::size_t i = 0;
  while (size - i >= 16) {
    __m128i counts = _mm_setzero_si128();
    for (int step = 0; step < 127 && size - i >= 16; ++step, i += 16) {
      counts = countOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), counts);
    }
    units += sumOf(counts);
  }
  char tail[16] = {};
  std::memcpy(tail, p + i, size - i);
  return units +
         sumOf(countOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)),
                       _mm_setzero_si128())) -
         (16 - (size - i));
}

// Eight sequences of two bytes in the 16 bytes `pairs` (110xxxxx 10xxxxxx, not overlong),
// stored as their eight units at `pOut`; false, storing nothing, for anything else.
inline bool boTwoBytesEightWrite(__m128i pairs, char16_t* pOut) {
  // 0xC0E0 and 0x80C0 as signed 16-bit values.
  const __m128i structure =
      _mm_cmpeq_epi16(_mm_and_si128(pairs, _mm_set1_epi16(-0x3F20)), _mm_set1_epi16(-0x7F40));
  const __m128i overlong =
      _mm_cmpeq_epi16(_mm_and_si128(pairs, _mm_set1_epi16(0x1E)), _mm_setzero_si128());
  if (_mm_movemask_epi8(_mm_andnot_si128(overlong, structure)) != 0xFFFF) {
    return false;
  }
  const __m128i units = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(pairs, _mm_set1_epi16(0x1F)), 6),
                                     _mm_and_si128(_mm_srli_epi16(pairs, 8), _mm_set1_epi16(0x3F)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), units);
  return true;
}

// Whether the byte at `p[at]` is there and a lead of `mask`/`bits` (110xxxxx: 0xE0/0xC0,
// 1110xxxx: 0xF0/0xE0): the steps below look at the last lead of their first block before
// they start, so that the short runs of text that changes script often cost only this look.
inline bool boLeadAt(const char* p, std::size_t available, std::size_t at, std::uint32_t mask,
                     std::uint32_t bits) {
  return available > at && (codeUnit(p[at]) & mask) == bits;
}

// SSE2: runs of two-byte sequences 16 bytes a step.
struct Sse2Runs {
  static std::size_t twoByteRun(const char* p, std::size_t available, char16_t*& pOut,
                                std::size_t room) {
    if (!boLeadAt(p, available, 14, 0xE0, 0xC0)) {
      return 0;
    }
    std::size_t converted = 0;
    for (; available - converted >= 16 && room >= 8; converted += 16, pOut += 8, room -= 8) {
      if (!boTwoBytesEightWrite(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + converted)),
                                pOut)) {
        break;
      }
    }
    return converted;
  }
  static std::size_t threeByteRun(const char*, std::size_t, char16_t*&, std::size_t) { return 0; }
};

// Four sequences of three bytes in the first 12 of the 16 bytes `window` (1110xxxx 10xxxxxx
// 10xxxxxx, not overlong, no surrogate), as four 32-bit values; false for anything else.
KAL_STR_AVX2 bool boThreeBytesFourRead(__m128i window, __m128i& values) {
  // Lead bytes at 0, 3, 6 and 9, continuation bytes between them; the last four not looked at.
  const __m128i mask = _mm_setr_epi8(-0x10, -0x40, -0x40, -0x10, -0x40, -0x40, -0x10, -0x40, -0x40,
                                     -0x10, -0x40, -0x40, 0, 0, 0, 0);
  const __m128i bits = _mm_setr_epi8(-0x20, -0x80, -0x80, -0x20, -0x80, -0x80, -0x20, -0x80, -0x80,
                                     -0x20, -0x80, -0x80, 0, 0, 0, 0);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(window, mask), bits)) != 0xFFFF) {
    return false;
  }
  // Each sequence in a 32-bit lane, its last byte lowest.
  const __m128i lanes =
      _mm_shuffle_epi8(window, _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1));
  values =
      _mm_or_si128(_mm_and_si128(lanes, _mm_set1_epi32(0x3F)),
                   _mm_or_si128(_mm_and_si128(_mm_srli_epi32(lanes, 2), _mm_set1_epi32(0xFC0)),
                                _mm_and_si128(_mm_srli_epi32(lanes, 4), _mm_set1_epi32(0xF000))));
  const __m128i overlong = _mm_cmpgt_epi32(_mm_set1_epi32(0x800), values);
  const __m128i surrogates =
      _mm_cmpeq_epi32(_mm_and_si128(values, _mm_set1_epi32(0xF800)), _mm_set1_epi32(0xD800));
  const __m128i bad = _mm_or_si128(overlong, surrogates);
  return _mm_testz_si128(bad, bad);
}

// AVX2: runs of two-byte sequences 32 bytes a step, of three-byte sequences 24 bytes a step
// (two windows of 12, a byte shuffle gathering each sequence into a lane).
struct Avx2Runs {
  KAL_STR_AVX2 static std::size_t twoByteRun(const char* p, std::size_t available, char16_t*& pOut,
                                             std::size_t room) {
    if (!boLeadAt(p, available, 30, 0xE0, 0xC0)) {
      return Sse2Runs::twoByteRun(p, available, pOut, room);
    }
    std::size_t converted = 0;
    for (; available - converted >= 32 && room >= 16; converted += 32, pOut += 16, room -= 16) {
      const auto* pLoad = reinterpret_cast<const __m128i*>(p + converted);
      // The second half goes first, so that a failure in it leaves the first unstored too.
      if (!boTwoBytesEightWrite(_mm_loadu_si128(pLoad + 1), pOut + 8) ||
          !boTwoBytesEightWrite(_mm_loadu_si128(pLoad), pOut)) {
        break;
      }
    }
    return converted + Sse2Runs::twoByteRun(p + converted, available - converted, pOut, room);
  }

  KAL_STR_AVX2 static std::size_t threeByteRun(const char* p, std::size_t available,
                                               char16_t*& pOut, std::size_t room) {
    if (!boLeadAt(p, available, 21, 0xF0, 0xE0)) {
      return 0;
    }
    std::size_t converted = 0;
    for (; available - converted >= 28 && room >= 8; converted += 24, pOut += 8, room -= 8) {
      __m128i first;
      __m128i second;
      if (!boThreeBytesFourRead(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + converted)),
                                first) ||
          !boThreeBytesFourRead(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + converted + 12)), second)) {
        break;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_packus_epi32(first, second));
    }
    return converted;
  }
};

// The AVX2 path: ASCII 32 bytes a step, and the runs of Avx2Runs. (A step that gathered up
// to four code points of one to three bytes from a 16-byte window, whatever their mix, was
// slower on text that changes script at every word than the loops over runs of one length.)
template <class Output>
[[gnu::flatten]] KAL_STR_AVX2 std::size_t convertAvx2(Output& output, std::string_view sUtfIn) {
  return convertWith<Avx2Ascii, Avx2Runs, utf16LengthSse2>(output, sUtfIn);
}

#endif

// The conversion into `output` on the path conversions take now.
template <class Output>
std::size_t convertOnPath(Output& output, std::string_view sUtfIn) {
  switch (conversionPathGet()) {
#if defined(__x86_64__)
    case ConversionPath::kAvx2:
      return convertAvx2(output, sUtfIn);
    case ConversionPath::kSse2:
      return convertWith<Sse2Ascii, Sse2Runs, utf16LengthSse2>(output, sUtfIn);
#endif
    default:
      return convertWith<WordAscii, ScalarRuns>(output, sUtfIn);
  }
}

}  // namespace

template <>
void vUtfConvertImpl<char16_t, char>(std::u16string& sUtfOut, std::string_view sUtfIn) {
  StringOutput<char16_t> output{sUtfOut};
  convertOnPath(output, sUtfIn);
}

template <>
std::size_t utfConvertInto<char16_t, char>(std::string_view sUtfIn, char16_t* pOut,
                                           std::size_t capacity) {
  return rangeConvert(sUtfIn, pOut, capacity,
                      [](auto& output, auto sIn) { return convertOnPath(output, sIn); });
}

}  // namespace kal::str::details
