// A whole document from the bytes of its input: the encoding found from its byte-order
// mark and declaration, the text decoded to UTF-8, and its tree parsed.
#pragma once

#include <optional>
#include <string_view>

#include "TreeParser.h"
#include "definition/XmlDocument.h"

namespace kal::definition::xml::details {

// The document's tree; none when the document is refused, and then `result` says why.
// Lack of memory passes as std::bad_alloc.
std::optional<ParsedTree> documentParse(std::string_view input, ReadResult& result);

}  // namespace kal::definition::xml::details
