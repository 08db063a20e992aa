#include "InputPosition.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kal::definition::xml::details {

namespace {

bool boCharacterStart(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The line ends in [p, pEnd): every CR, and every LF but one right after a CR;
// `boAfterCr` says whether the byte before `p` was a CR.
std::size_t lineEndsCount(const char* p, const char* pEnd, bool boAfterCr) {
  std::size_t count = 0;
  unsigned carry = boAfterCr ? 1 : 0;
#if defined(__SSE2__)
  for (; pEnd - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto crs =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
    const auto lfs =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    const unsigned lfsAfterCr = lfs & ((crs << 1) | carry);
    count += static_cast<std::size_t>(std::popcount(crs) + std::popcount(lfs & ~lfsAfterCr));
    carry = (crs >> 15) & 1;
  }
#endif
  for (; p != pEnd; ++p) {
    const bool boLineFeed = *p == '\n';
    count += *p == '\r' || (boLineFeed && carry == 0) ? 1 : 0;
    carry = *p == '\r' ? 1 : 0;
  }
  return count;
}

}  // namespace

// The reader counts every byte of a document it lets go of, so the line ends are counted
// sixteen bytes at a time where SSE2 is there.
void InputPosition::vAdvance(std::string_view text, TextSource source) {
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
  const std::size_t lines = lineEndsCount(pBegin, pEnd, m_boAfterCr);
  // The column counts the characters after the last line end.
  const char* pLineStart = pEnd;
  while (pLineStart != pBegin && pLineStart[-1] != '\n' && pLineStart[-1] != '\r') {
    --pLineStart;
  }
  const auto characters =
      static_cast<std::size_t>(std::count_if(pLineStart, pEnd, boCharacterStart));
  m_column = pLineStart == pBegin ? m_column + characters : 1 + characters;
  m_line += lines;
  m_boAfterCr = pEnd[-1] == '\r';
}

}  // namespace kal::definition::xml::details
