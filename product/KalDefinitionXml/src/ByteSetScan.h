// Finds the first byte of a set in a run of bytes: thirty-two bytes at a time with AVX2
// where the processor has it (asked at run time, as x86-64 promises only SSE2), sixteen
// with SSE2, and eight at a time in a machine word otherwise. The sets are those
// of text that is copied as it is up to the next byte that needs a look of its own:
// every control below 0x20, every byte above 0x7F, and a few ASCII bytes more.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KAL_BYTE_SET_AVX2 1
#endif

namespace kal::definition::xml::details {

// The bytes below 0x20, above 0x7F, and the ASCII bytes of `m_extra`.
struct ByteSet {
  std::array<char, 4> m_extra{};
  std::size_t m_extraCount = 0;
  std::array<bool, 256> m_members{};
};

// The set with `sExtra` (at most four printable ASCII bytes) added.
consteval ByteSet byteSetMake(std::string_view sExtra) {
  ByteSet set;
  for (int c = 0; c < 256; ++c) {
    set.m_members[c] = c < 0x20 || c >= 0x80;
  }
  for (const char c : sExtra) {
    set.m_extra[set.m_extraCount++] = c;
    set.m_members[static_cast<unsigned char>(c)] = true;
  }
  return set;
}

namespace scan {

// The eight bytes at `p` as one word, the first byte in the lowest bits.
inline std::uint64_t wordLoad(const char* p) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
  } else {
    for (std::size_t i = 0; i < sizeof word; ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
  }
  return word;
}

// The four bytes at `p` as the low half of a word, the first byte lowest; the high half
// is bytes outside every set ('a': a NUL would be a member).
inline std::uint64_t halfWordLoad(const char* p) {
  std::uint64_t word = 0x6161616100000000;
  for (std::size_t i = 0; i < 4; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return word;
}

// The high bit of each byte of `word` in the set. Bytes above the lowest one flagged
// may be flagged wrongly (borrows), so only that lowest one is to be trusted.
template <ByteSet kSet>
std::uint64_t memberMask(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t mask = (word - kOnes * 0x20) | word;
  for (std::size_t i = 0; i < kSet.m_extraCount; ++i) {
    const std::uint64_t v = word ^ (kOnes * static_cast<unsigned char>(kSet.m_extra[i]));
    mask |= (v - kOnes) & ~v;
  }
  return mask & kHighs;
}

// The portable path.
template <ByteSet kSet>
const char* wordsFind(const char* p, const char* pEnd) {
  for (; pEnd - p >= 8; p += 8) {
    const std::uint64_t mask = memberMask<kSet>(wordLoad(p));
    if (mask != 0) {
      return p + std::countr_zero(mask) / 8;
    }
  }
  while (p != pEnd && !kSet.m_members[static_cast<unsigned char>(*p)]) {
    ++p;
  }
  return p;
}

}  // namespace scan

// The high bit of every byte of the sixteen at `p` that is in `kSet`, one bit a byte.
#if defined(__SSE2__)
template <ByteSet kSet>
unsigned vectorMemberBits(__m128i bytes) {
  // Signed, so the bytes above 0x7F count as below 0x20 too.
  __m128i members = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
  for (std::size_t i = 0; i < kSet.m_extraCount; ++i) {
    members = _mm_or_si128(members, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kSet.m_extra[i])));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(members));
}
#endif

namespace scan {

// The SSE2 path, or the portable one where there is no SSE2.
template <ByteSet kSet>
const char* vectorsFind(const char* p, const char* pEnd) {
#if defined(__SSE2__)
  for (; pEnd - p >= 16; p += 16) {
    const unsigned mask =
        vectorMemberBits<kSet>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if (mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
#endif
  return wordsFind<kSet>(p, pEnd);
}

#if defined(KAL_BYTE_SET_AVX2)
// Whether the processor runs the AVX2 path: asked once.
inline const bool kBoAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// The AVX2 path, for processors that have it: thirty-two bytes a step, and the SSE2 path
// for the rest.
template <ByteSet kSet>
__attribute__((target("avx2"))) const char* avx2Find(const char* p, const char* pEnd) {
  for (; pEnd - p >= 32; p += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // Signed, so the bytes above 0x7F count as below 0x20 too.
    __m256i members = _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), bytes);
    for (std::size_t i = 0; i < kSet.m_extraCount; ++i) {
      members =
          _mm256_or_si256(members, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kSet.m_extra[i])));
    }
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(members));
    if (mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
  return vectorsFind<kSet>(p, pEnd);
}
#endif

}  // namespace scan

// The first byte of `kSet` in [p, pEnd), or `pEnd`.
template <ByteSet kSet>
const char* byteSetFind(const char* p, const char* pEnd) {
#if defined(KAL_BYTE_SET_AVX2)
  if (scan::kBoAvx2) {
    return scan::avx2Find<kSet>(p, pEnd);
  }
#endif
  return scan::vectorsFind<kSet>(p, pEnd);
}

namespace scan {

// The last bytes of a run, fewer than sixteen: two overlapping words cover them, the first
// from the start and the second up to the end (of eight bytes, four, or one byte thrice),
// both stored whole. A member in the first word is the first of the run; otherwise the
// first in the second is, as the bytes both words hold are no members.
// REQUIRES: pEnd - p < 16.
template <ByteSet kSet>
const char* restCopy(const char* p, const char* pEnd, char*& pOut) {
  static_assert(!kSet.m_members['a'], "the short words are padded with 'a'");
  char* const pWrite = pOut;
  const auto rest = static_cast<std::size_t>(pEnd - p);
  std::size_t run = rest;
  if (rest >= 8) {
    std::memcpy(pWrite, p, 8);
    std::memcpy(pWrite + rest - 8, p + rest - 8, 8);
    if (const std::uint64_t mask = memberMask<kSet>(wordLoad(p)); mask != 0) {
      run = static_cast<std::size_t>(std::countr_zero(mask) / 8);
    } else if (const std::uint64_t lastMask = memberMask<kSet>(wordLoad(p + rest - 8));
               lastMask != 0) {
      run = rest - 8 + static_cast<std::size_t>(std::countr_zero(lastMask) / 8);
    }
  } else if (rest >= 4) {
    std::memcpy(pWrite, p, 4);
    std::memcpy(pWrite + rest - 4, p + rest - 4, 4);
    if (const std::uint64_t mask = memberMask<kSet>(halfWordLoad(p)); mask != 0) {
      run = static_cast<std::size_t>(std::countr_zero(mask) / 8);
    } else if (const std::uint64_t lastMask = memberMask<kSet>(halfWordLoad(p + rest - 4));
               lastMask != 0) {
      run = rest - 4 + static_cast<std::size_t>(std::countr_zero(lastMask) / 8);
    }
  } else if (rest > 0) {
    // The first, middle and last byte cover one to three bytes.
    const std::size_t at[3] = {0, rest / 2, rest - 1};
    for (const std::size_t i : at) {
      pWrite[i] = p[i];
    }
    for (const std::size_t i : at) {
      if (kSet.m_members[static_cast<unsigned char>(p[i])]) {
        run = i;
        break;
      }
    }
  }
  pOut = pWrite + run;
  return p + run;
}

// The portable path: a word at a time while sixteen bytes or more are left, so that the
// rest is short enough for restCopy.
template <ByteSet kSet>
const char* wordsCopy(const char* p, const char* pEnd, char*& pOut) {
  char* pWrite = pOut;
  for (; pEnd - p >= 16; p += 8, pWrite += 8) {
    std::memcpy(pWrite, p, 8);
    if (const std::uint64_t mask = memberMask<kSet>(wordLoad(p)); mask != 0) {
      const auto run = static_cast<std::size_t>(std::countr_zero(mask) / 8);
      pOut = pWrite + run;
      return p + run;
    }
  }
  pOut = pWrite;
  return restCopy<kSet>(p, pEnd, pOut);
}

#if defined(__SSE2__)
// restCopy with SSE2: the two overlapping pieces (of eight bytes, or four) looked at in one
// vector, the first in its low half.
// REQUIRES: pEnd - p < 16.
template <ByteSet kSet>
const char* vectorRestCopy(const char* p, const char* pEnd, char*& pOut) {
  const auto rest = static_cast<std::size_t>(pEnd - p);
  if (rest < 4) {
    return restCopy<kSet>(p, pEnd, pOut);
  }
  char* const pWrite = pOut;
  const std::size_t piece = rest >= 8 ? 8 : 4;
  __m128i bytes;
  unsigned lanes;  // the lanes that hold bytes of the run
  if (piece == 8) {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::memcpy(&first, p, 8);
    std::memcpy(&last, pEnd - 8, 8);
    std::memcpy(pWrite, &first, 8);
    std::memcpy(pWrite + rest - 8, &last, 8);
    bytes = _mm_set_epi64x(last, first);
    lanes = 0xFFFF;
  } else {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, pEnd - 4, 4);
    std::memcpy(pWrite, &first, 4);
    std::memcpy(pWrite + rest - 4, &last, 4);
    bytes = _mm_set_epi32(0, last, 0, first);
    lanes = 0x0F0F;
  }
  const unsigned mask = vectorMemberBits<kSet>(bytes) & lanes;
  std::size_t run = rest;
  if ((mask & 0xFF) != 0) {
    run = static_cast<std::size_t>(std::countr_zero(mask));
  } else if (mask != 0) {
    run = rest - piece + static_cast<std::size_t>(std::countr_zero(mask)) - 8;
  }
  pOut = pWrite + run;
  return p + run;
}
#endif

}  // namespace scan

// Copies the bytes of [p, pEnd) to `pOut` up to the first byte of `kSet`, moves `pOut`
// past them and returns where that byte is (or `pEnd`), in one pass: each block of
// sixteen (eight on the portable path, and the rest as two words) is stored whole before
// it is known how much of it belongs to the run, and the positions then move by the run's
// length. So `pOut` needs room for all of [p, pEnd), however soon the run ends; what lies
// past the run there is left undefined.
//
// `pVerbatim` (at most `p`) says that the bytes [pVerbatim, p) were copied as they are to
// just before `pOut`. When at least sixteen bytes run from there to `pEnd`, the last
// bytes fewer than sixteen are taken as the block that ends at `pEnd`, stored over the
// copy of the bytes before them (the same bytes again), and not a byte or word at a time.
template <ByteSet kSet>
const char* byteSetCopy(const char* p, const char* pEnd, char*& pOut, const char* pVerbatim) {
#if defined(__SSE2__)
  char* pWrite = pOut;
  for (; pEnd - p >= 16; p += 16, pWrite += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pWrite), bytes);
    const unsigned mask = vectorMemberBits<kSet>(bytes);
    if (mask != 0) {
      const auto run = static_cast<std::size_t>(std::countr_zero(mask));
      pOut = pWrite + run;
      return p + run;
    }
  }
  const auto rest = static_cast<std::size_t>(pEnd - p);
  if (rest != 0 && pEnd - pVerbatim >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pEnd - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pWrite + rest - 16), bytes);
    const unsigned mask = vectorMemberBits<kSet>(bytes) >> (16 - rest);
    const std::size_t run = mask != 0 ? static_cast<std::size_t>(std::countr_zero(mask)) : rest;
    pOut = pWrite + run;
    return p + run;
  }
  pOut = pWrite;
  return scan::vectorRestCopy<kSet>(p, pEnd, pOut);
#else
  static_cast<void>(pVerbatim);
  return scan::wordsCopy<kSet>(p, pEnd, pOut);
#endif
}

}  // namespace kal::definition::xml::details
