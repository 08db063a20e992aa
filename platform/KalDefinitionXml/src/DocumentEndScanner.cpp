/*
 * Finds where an XML document ends in a buffer that grows between calls, without parsing it fully.
 * endFind keeps position, state and depth, so each call must pass the earlier bytes again with new
 * ones appended. It returns the offset just past the document element, the whole size for input it
 * rejects, or nothing while more bytes are needed. boRunSkip jumps over units that cannot change
 * the state, and the switch handles the one it stops at.
 */
#include "DocumentEndScanner.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Transcode.h"

namespace kal::definition::xml::details {

namespace {

// The bytes a start tag's structure depends on.
constexpr std::array<bool, 256> kStartTagStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : {'"', '\'', '>', '/', '<'}) {
    stops[static_cast<unsigned char>(c)] = true;
  }
  return stops;
}();

// The first byte from `p` on that a start tag's structure depends on, or `pEnd`.
const char* startTagStopFind(const char* p, const char* pEnd) {
#if defined(__SSE2__)
  // Compares 16 bytes at a time and never reads past pEnd; the loop below takes the remaining
  // bytes, or all of them without SSE2.
  for (; pEnd - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\''))),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) {
      // Bit i of the mask stands for byte i, so the lowest set bit is the first stop. A mask of
      // 0b101000 gives p + 3.
      return p + std::countr_zero(mask);
    }
  }
#endif
  while (p != pEnd && !kStartTagStops[static_cast<unsigned char>(*p)]) {
    ++p;
  }
  return p;
}

}  // namespace

// For one-byte units only. Returns true with m_position at a '>', '/' or '<' for endFind to
// handle, and false when the bytes run out. Bytes of multi-byte UTF-8 characters are all above
// 0x7F, so they cannot match a stop.
bool DocumentEndScanner::boStartTagBytesSkip(std::string_view gathered) {
  const char* const pBegin = gathered.data();
  const char* const pEnd = pBegin + gathered.size();
  const char* p = pBegin + m_position;
  for (;;) {
    const char* const pRun = p;
    p = startTagStopFind(p, pEnd);
    // A slash closes the element only directly before '>', so any byte between them cancels it. An
    // empty run keeps the flag, also when '/' and '>' arrive in different calls.
    if (p != pRun) {
      m_boSlash = false;
    }
    if (p == pEnd || !(*p == '"' || *p == '\'')) {
      m_position = static_cast<std::size_t>(p - pBegin);
      return p != pEnd;
    }
    // A whole value is skipped here, without a round through the states for each.
    const char quote = *p++;
    const void* const pClose = std::memchr(p, quote, static_cast<std::size_t>(pEnd - p));
    m_boSlash = false;
    // The value goes on in bytes still to come. The quote is remembered and the state switched, so
    // the next call resumes inside the value, where '>' has no meaning.
    if (pClose == nullptr) {
      m_quote = static_cast<unsigned char>(quote);
      m_state = State::kQuoted;
      m_position = gathered.size();
      return false;
    }
    p = static_cast<const char*>(pClose) + 1;
  }
}

// Moves m_position to the next unit equal to c and returns true, or returns false with the
// complete units used up.
bool DocumentEndScanner::boSkipTo(std::string_view gathered, unsigned c) {
  if (m_width == 1) {
    const void* const pFound = std::memchr(gathered.data() + m_position, static_cast<int>(c),
                                           gathered.size() - m_position);
    if (pFound == nullptr) {
      m_position = gathered.size();
      return false;
    }
    m_position = static_cast<std::size_t>(static_cast<const char*>(pFound) - gathered.data());
    return true;
  }
  // Steps by whole units, since a byte search could match half a character: big-endian U+3C00 is
  // the bytes 3C 00, and the first equals '<'.
  for (; m_position + m_width <= gathered.size(); m_position += m_width) {
    if (unitGet(gathered) == c) {
      return true;
    }
  }
  return false;
}

// True means that a unit for the switch in endFind stands at m_position; false means that more
// bytes are needed.
bool DocumentEndScanner::boRunSkip(std::string_view gathered) {
  switch (m_state) {
    case State::kOutside:
      // At depth 0 nothing is skipped, so that endFind sees each unit and can reject text.
      return m_depth == 0 || boSkipTo(gathered, '<');  // before the root, only white space
    case State::kQuoted:
      return boSkipTo(gathered, m_quote);
    case State::kComment:
      return boSkipTo(gathered, '-');
    case State::kInstruction:
      return boSkipTo(gathered, '?');
    case State::kStartTag: {
      if (m_width == 1) {
        return boStartTagBytesSkip(gathered);
      }
      const std::size_t start = m_position;
      for (; m_position + m_width <= gathered.size(); m_position += m_width) {
        const unsigned c = unitGet(gathered);
        if (c == '"' || c == '\'' || c == '>' || c == '/' || c == '<') {
          break;
        }
      }
      if (m_position != start) {
        m_boSlash = false;
      }
      return m_position + m_width <= gathered.size();
    }
    default:
      return true;
  }
}

std::optional<std::size_t> DocumentEndScanner::endFind(std::string_view gathered) {
  if (m_state == State::kStart) {
    // The longest byte order mark, that of UTF-8, has three bytes, so a decision on fewer could be
    // wrong.
    if (gathered.size() < 3) {
      return std::nullopt;
    }
    const ByteOrderMark mark = byteOrderMarkFind(gathered);
    m_position = byteOrderMarkLength(mark);
    m_width = mark == ByteOrderMark::kUtf16Le || mark == ByteOrderMark::kUtf16Be ? 2 : 1;
    m_boBigEndian = mark == ByteOrderMark::kUtf16Be;
    m_state = State::kOutside;
  }
  const std::size_t broken = gathered.size();
  // Half of a UTF-16 unit at the end stays unread until the next call brings the rest.
  while (m_position + m_width <= gathered.size()) {
    if (!boRunSkip(gathered)) {
      break;
    }
    const unsigned c = unitGet(gathered);
    m_position += m_width;
    switch (m_state) {
      case State::kStart:
        break;
      case State::kOutside:
        if (c == '<') {
          m_state = State::kTagOpen;
        } else if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
          return broken;  // text before the document element
        }
        break;
      case State::kTagOpen:
        // Clears what an earlier tag may have left behind.
        m_boSlash = false;
        m_state = c == '/'   ? State::kEndTag
                  : c == '?' ? State::kInstruction
                  : c == '!' ? State::kBang
                             : State::kStartTag;
        break;
      case State::kStartTag:
        if (c == '"' || c == '\'') {
          m_quote = c;
          m_state = State::kQuoted;
        } else if (c == '>') {
          // Only a tag without a closing slash opens a level. In <a><b/></a> the depth goes to 1,
          // stays there for b, and returns to 0 at the end tag.
          if (!m_boSlash) {
            ++m_depth;
          } else if (m_depth == 0) {
            return m_position;  // an empty document element
          }
          m_state = State::kOutside;
        } else if (c == '<') {
          return broken;
        }
        // Runs for quotes and '>' as well, which clears the flag.
        m_boSlash = c == '/';
        break;
      case State::kQuoted:
        m_state = State::kStartTag;  // at the closing quote
        break;
      case State::kEndTag:
        // End tags carry no quoted values, so the first '>' closes the tag; names are not
        // compared.
        if (c == '>') {
          if (m_depth == 0) {
            return broken;
          }
          if (--m_depth == 0) {
            return m_position;
          }
          m_state = State::kOutside;
        }
        break;
      case State::kBang:
        if (c != '-') {
          return broken;  // a document type declaration, CDATA, or worse
        }
        m_state = State::kBangDash;
        break;
      case State::kBangDash:
        if (c != '-') {
          return broken;
        }
        m_state = State::kComment;
        break;
      case State::kComment:
        m_state = State::kCommentDash;  // at '-'
        break;
      case State::kCommentDash:
        // A single dash belongs to the comment, as in "a-b"; only a second one directly after it
        // can begin the end.
        m_state = c == '-' ? State::kCommentEnd : State::kComment;
        break;
      case State::kCommentEnd:
        // XML forbids "--" within a comment, so anything but '>' here is rejected, "--->"
        // included.
        if (c != '>') {
          return broken;
        }
        m_state = State::kOutside;
        break;
      case State::kInstruction:
        m_state = State::kInstructionQuestion;  // at '?'
        break;
      case State::kInstructionQuestion:
        if (c == '>') {
          m_state = State::kOutside;
        } else if (c != '?') {
          m_state = State::kInstruction;
        }
        break;
    }
  }
  return std::nullopt;
}

}  // namespace kal::definition::xml::details
