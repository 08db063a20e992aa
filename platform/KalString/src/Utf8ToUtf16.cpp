// UTF-8 to UTF-16 in one validating pass over the source, into a result string sized
// exactly before it (see utf16Length). When the pass meets an ill-formed sequence, the
// result is emptied before the error is raised. The pass runs on the widest path the
// processor has (ConversionPath.h); every path stops at the same ill-formed sequence,
// because a vector step only takes what it has checked to be well formed and leaves the
// rest to the scalar code.
#include "AsciiRun.h"
#include "ConversionPath.h"
#include "kal/str/UtfError.h"
#include "kal/str/details/UtfConvertImpl.h"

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

// Converts `sUtf8` up to its first ill-formed sequence, writing from `pOut` on and moving it
// past what is written; `pOutEnd` ends the room for the converted text. Runs of sequences of
// one length stay in their own loop, so that text in one script skips the dispatch. Returns
// the index of that sequence, or the size of `sUtf8`.
template <class Ascii>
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
    std::uint32_t bytes = fourBytesRead(p + i, size - i);
    if ((bytes & kTwoBytesMask) == kTwoBytes) {
      do {
        if (!boTwoBytesValid(bytes)) {
          return i;
        }
        vTwoBytesWrite(bytes, pOut);
        i += 2;
      } while (i < size && ((bytes = fourBytesRead(p + i, size - i)) & kTwoBytesMask) == kTwoBytes);
    } else if ((bytes & kThreeBytesMask) == kThreeBytes) {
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

template <class Ascii>
void vConvertWith(std::u16string& sUtfOut, std::string_view sUtfIn) {
  vConvert<Ascii>(sUtfOut, sUtfIn, utf16Length, utf16Write<Ascii>, vIllFormedThrow);
}

#if defined(__x86_64__)

// The AVX2 path: the scalar code with runs of ASCII 32 bytes a step. (A step that gathers
// up to four code points of one to three bytes from a 16-byte window was slower on text that
// changes script at every word than the scalar loops over runs of one length.)
[[gnu::flatten]] KAL_STR_AVX2 void vConvertAvx2(std::u16string& sUtfOut, std::string_view sUtfIn) {
  vConvert<Avx2Ascii>(sUtfOut, sUtfIn, utf16Length, utf16Write<Avx2Ascii>, vIllFormedThrow);
}

#endif

}  // namespace

template <>
void vUtfConvertImpl<char16_t, char>(std::u16string& sUtfOut, std::string_view sUtfIn) {
  switch (conversionPathGet()) {
#if defined(__x86_64__)
    case ConversionPath::kAvx2:
      return vConvertAvx2(sUtfOut, sUtfIn);
    case ConversionPath::kSse2:
      return vConvertWith<Sse2Ascii>(sUtfOut, sUtfIn);
#endif
    default:
      return vConvertWith<WordAscii>(sUtfOut, sUtfIn);
  }
}

}  // namespace kal::str::details
