// The ASCII paths of AsciiRun.h in vectors: 16 bytes (SSE2, on every x86-64 processor) or
// 32 bytes (AVX2, used only when the processor has it: its functions carry the target
// attribute and run only on the AVX2 path). The tail shorter than a vector goes a word at a
// time.
#pragma once

#include <immintrin.h>

#include "AsciiRun.h"

// Allows AVX2 instructions in the marked function alone, so the rest of the build keeps its
// baseline.
#define KAL_STR_AVX2 [[gnu::target("avx2,bmi2,popcnt")]]

namespace kal::str::details {

// Lanes of 16-bit units with bits above the low 7 set, one bit per byte of the vector.
inline unsigned nonAsciiBits16(__m128i units) {
  // -0x80 is 0xFF80 as a 16-bit lane: a unit is ASCII when none of these bits is set. With only
  // unit 3 non-ASCII the byte mask is 0xFF3F, and flipping it gives 0x00C0.
  const __m128i ascii =
      _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(-0x80)), _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(ascii)) ^ 0xFFFFu;
}

// Can stand in for WordAscii as convert's `Ascii`; overloads pick the direction. runCopy needs
// `outRoom` to cover at least the run, because the word path copies all-ASCII words without
// checking it.
struct Sse2Ascii {
  static std::size_t runLength(const char* p, std::size_t size) {
    std::size_t length = 0;
    for (; length + 16 <= size; length += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length));
      // The mask gathers each byte's top bit, set only outside ASCII; its lowest set bit is the
      // run's end, so 0x0020 means 5 more bytes.
      if (const int nonAscii = _mm_movemask_epi8(bytes); nonAscii != 0) {
        return length + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(nonAscii)));
      }
    }
    return length + WordAscii::runLength(p + length, size - length);
  }

  static std::size_t runLength(const char16_t* p, std::size_t size) {
    std::size_t length = 0;
    for (; length + 8 <= size; length += 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length));
      if (const unsigned nonAscii = nonAsciiBits16(units); nonAscii != 0) {
        // Halved because each unit owns two mask bits: 0x00C0 has 6 trailing zeros, hence 3 units.
        return length + static_cast<std::size_t>(std::countr_zero(nonAscii)) / 2;
      }
    }
    return length + WordAscii::runLength(p + length, size - length);
  }

  // As WordAscii::runCopy: a vector that holds the run's end is still stored whole when the
  // output has room for it.
  static std::size_t runCopy(const char* pIn, std::size_t size, char16_t* pOut,
                             std::size_t outRoom) {
    std::size_t length = 0;
    // Room is checked before each vector because all 16 units are stored before the mask is looked
    // at; short of room, the word path can stop exactly at the run's end.
    for (; length + 16 <= size && outRoom - length >= 16; length += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn + length));
      auto* pStore = reinterpret_cast<__m128i*>(pOut + length);
      // Interleaving with zero bytes widens each byte to a unit, 0x41 to 0x0041.
      _mm_storeu_si128(pStore, _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
      _mm_storeu_si128(pStore + 1, _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
      if (const int nonAscii = _mm_movemask_epi8(bytes); nonAscii != 0) {
        return length + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(nonAscii)));
      }
    }
    return length +
           WordAscii::runCopy(pIn + length, size - length, pOut + length, outRoom - length);
  }

  static std::size_t runCopy(const char16_t* pIn, std::size_t size, char* pOut,
                             std::size_t outRoom) {
    std::size_t length = 0;
    for (; length + 16 <= size && outRoom - length >= 16; length += 16) {
      const auto* pLoad = reinterpret_cast<const __m128i*>(pIn + length);
      const __m128i low = _mm_loadu_si128(pLoad);
      const __m128i high = _mm_loadu_si128(pLoad + 1);
      // Packing saturates, so units above 0xFF lose their value; that is harmless, since they lie
      // past the returned length.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + length), _mm_packus_epi16(low, high));
      // The upper half's bits follow the lower's: a first non-ASCII unit 10 is lane 2 of `high`,
      // bit 4 shifted to 20, and 20 / 2 gives 10.
      const unsigned nonAscii = nonAsciiBits16(low) | nonAsciiBits16(high) << 16;
      if (nonAscii != 0) {
        return length + static_cast<std::size_t>(std::countr_zero(nonAscii)) / 2;
      }
    }
    return length +
           WordAscii::runCopy(pIn + length, size - length, pOut + length, outRoom - length);
  }
};

// Each tail falls to the next narrower path: 61 ASCII bytes go as 32 here, 16 in SSE2, 8 as a word
// and 5 singly.
struct Avx2Ascii {
  KAL_STR_AVX2 static std::size_t runLength(const char* p, std::size_t size) {
    std::size_t length = 0;
    for (; length + 32 <= size; length += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + length));
      if (const int nonAscii = _mm256_movemask_epi8(bytes); nonAscii != 0) {
        return length + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(nonAscii)));
      }
    }
    return length + Sse2Ascii::runLength(p + length, size - length);
  }

  KAL_STR_AVX2 static std::size_t runLength(const char16_t* p, std::size_t size) {
    std::size_t length = 0;
    for (; length + 16 <= size; length += 16) {
      const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + length));
      const __m256i nonAscii = _mm256_and_si256(units, _mm256_set1_epi16(-0x80));
      if (!_mm256_testz_si256(nonAscii, nonAscii)) {
        // `length` still points at this vector's start, so the SSE2 scan below rereads it and
        // finds the exact unit.
        break;
      }
    }
    return length + Sse2Ascii::runLength(p + length, size - length);
  }

  KAL_STR_AVX2 static std::size_t runCopy(const char* pIn, std::size_t size, char16_t* pOut,
                                          std::size_t outRoom) {
    std::size_t length = 0;
    for (; length + 32 <= size && outRoom - length >= 32; length += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pIn + length));
      auto* pStore = reinterpret_cast<__m256i*>(pOut + length);
      // Each 16-byte half is widened separately to keep the text's order; a 256-bit unpack would
      // interleave within the halves.
      _mm256_storeu_si256(pStore, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
      _mm256_storeu_si256(pStore + 1, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
      if (const int nonAscii = _mm256_movemask_epi8(bytes); nonAscii != 0) {
        return length + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(nonAscii)));
      }
    }
    return length +
           Sse2Ascii::runCopy(pIn + length, size - length, pOut + length, outRoom - length);
  }
};

}  // namespace kal::str::details
