// Places an offset of the parsed UTF-8 text in the input it was decoded from, for the
// diagnostics of a refused read. The text may be counted in pieces, as the reader lets go
// of what it has parsed.
#pragma once

#include <cstddef>
#include <string_view>

#include "definition/XmlDocument.h"

namespace kal::definition::xml::details {

// How the parsed text was made from the input.
enum class TextSource {
  kInput,   // the input itself (UTF-8 or US-ASCII)
  kLatin1,  // transcoded from ISO-8859-1: one input byte per character
  kUtf16,   // transcoded from UTF-16 after a two-byte byte-order mark
};

// The line ends in [p, pEnd): every CR, and every LF but one right after a CR;
// `boAfterCr` says whether the byte before `p` was a CR.
std::size_t lineEndsCount(const char* p, const char* pEnd, bool boAfterCr);

// The line, column and input offset reached after the text counted so far. A line ends
// at LF, at CR, and at a CR LF pair as one; columns count characters, and beside them
// UTF-16 code units (a character above U+FFFF counts two).
class InputPosition {
 public:
  // Counting starts at the input offset `inputStart`, after any byte-order mark.
  explicit InputPosition(std::size_t inputStart) : m_offset(inputStart) {}

  // Moves over the next piece of the text, made from the input as `source` says.
  void vAdvance(std::string_view text, TextSource source);
  // The same for a piece whose line ends are counted already: `lines` of them.
  void vLinesPass(std::string_view text, std::size_t lines, TextSource source);

  void vResultSet(ReadResult& result) const {
    result.m_line = m_line;
    result.m_column = m_column;
    result.m_columnUtf16 = m_columnUtf16;
    result.m_offset = m_offset;
  }

 private:
  std::size_t m_line = 1;
  std::size_t m_column = 1;
  std::size_t m_columnUtf16 = 1;
  std::size_t m_offset;
  bool m_boAfterCr = false;  // the last character counted was a CR
};

}  // namespace kal::definition::xml::details
