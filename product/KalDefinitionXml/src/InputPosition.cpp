#include "InputPosition.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kal::definition::xml::details {

namespace {

bool boCharacterStart(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

// Sixteen bytes at a time where SSE2 is there: each lane of a vector counter adds its
// line ends (compare results are -1), and the lanes are summed every 255 vectors, before a
// byte counter could overflow. Most documents have no CR: a stretch of 255 vectors is
// first counted by its LFs alone, noting whether it has a CR, and only then counted again
// in full.
std::size_t lineEndsCount(const char* p, const char* pEnd, bool boAfterCr) {
  if (p == pEnd) {
    return 0;
  }
  std::size_t count = *p == '\r' || (*p == '\n' && !boAfterCr) ? 1 : 0;
  ++p;  // from here on, the byte before p is in the text
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (pEnd - p >= 16) {
    const auto vectors = std::min<std::size_t>(static_cast<std::size_t>(pEnd - p) / 16, 255);
    __m128i lanes = _mm_setzero_si128();
    __m128i crs = _mm_setzero_si128();
    for (std::size_t i = 0; i < vectors; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lf));
      crs = _mm_or_si128(crs, _mm_cmpeq_epi8(bytes, cr));
    }
    // A CR right before the stretch may pair with its first LF.
    if (_mm_movemask_epi8(crs) == 0 && p[-1] != '\r') {
      const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
      count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
      p += 16 * vectors;
      continue;
    }
    lanes = _mm_setzero_si128();
    for (std::size_t i = 0; i < vectors; ++i, p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
      const __m128i ends =
          _mm_or_si128(_mm_cmpeq_epi8(bytes, cr),
                       _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(bytes, lf)));
      lanes = _mm_sub_epi8(lanes, ends);
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; p != pEnd; ++p) {
    count += *p == '\r' || (*p == '\n' && p[-1] != '\r') ? 1 : 0;
  }
  return count;
}

// The reader counts the bytes it lets go of that the parser did not count as it read them,
// so the line ends are counted a vector at a time.
void InputPosition::vAdvance(std::string_view text, TextSource source) {
  if (!text.empty()) {
    vLinesPass(text, lineEndsCount(text.data(), text.data() + text.size(), m_boAfterCr), source);
  }
}

void InputPosition::vLinesPass(std::string_view text, std::size_t lines, TextSource source) {
  if (text.empty()) {
    return;
  }
  const char* const pBegin = text.data();
  const char* const pEnd = pBegin + text.size();
  switch (source) {
    case TextSource::kInput:
      m_offset += text.size();
      break;
    case TextSource::kLatin1:
      m_offset += static_cast<std::size_t>(std::count_if(pBegin, pEnd, boCharacterStart));
      break;
    case TextSource::kUtf16:
      for (const char byte : text) {
        m_offset += boCharacterStart(byte) ? (static_cast<unsigned char>(byte) >= 0xF0 ? 4 : 2) : 0;
      }
      break;
  }
  // The column counts the characters after the last line end, and their UTF-16 units:
  // one more for each that takes four bytes.
  const char* pLineStart = pEnd;
  while (pLineStart != pBegin && pLineStart[-1] != '\n' && pLineStart[-1] != '\r') {
    --pLineStart;
  }
  std::size_t characters = 0;
  std::size_t units = 0;
  for (const char* p = pLineStart; p != pEnd; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    characters += (byte & 0xC0) != 0x80 ? 1 : 0;
    units += byte >= 0xF0 ? 1 : 0;
  }
  units += characters;
  const bool boSameLine = pLineStart == pBegin;
  m_column = boSameLine ? m_column + characters : 1 + characters;
  m_columnUtf16 = boSameLine ? m_columnUtf16 + units : 1 + units;
  m_line += lines;
  m_boAfterCr = pEnd[-1] == '\r';
}

}  // namespace kal::definition::xml::details
