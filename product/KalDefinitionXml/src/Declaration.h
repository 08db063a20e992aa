// The XML declaration that may open a document: version 1.x, an optional encoding name,
// an optional standalone flag, in this order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kal::definition::xml::details {

struct Declaration {
  std::string m_sEncoding;           // empty when none is declared
  std::size_t m_encodingOffset = 0;  // where the encoding name stands in the text
  std::size_t m_end = 0;             // where the text after the declaration starts
};

// Reads the declaration at `offset` of `text` when there is one there; otherwise the
// result names no encoding and ends at `offset`. Raises ParseError for a malformed one
// or one with a value longer than `valueBytesMax`, and MoreInputNeeded when `text` is
// not final and ends before that is decided.
Declaration declarationRead(std::string_view text, std::size_t offset, bool boFinal,
                            std::size_t valueBytesMax);

// True when `sDeclared` names `sEncoding`; encoding names compare case-insensitively.
bool boEncodingNamed(std::string_view sDeclared, std::string_view sEncoding);

}  // namespace kal::definition::xml::details
