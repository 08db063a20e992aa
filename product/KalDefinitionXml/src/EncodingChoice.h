// Which encoding a document is in, from its byte-order mark and the encoding its
// declaration names, and whether the two agree.
#pragma once

#include <cstddef>
#include <string_view>

#include "Transcode.h"

namespace kal::definition::xml::details {

enum class TextEncoding { kUtf8, kUtf16, kLatin1, kUsAscii };

// The encoding of a document with `mark` whose declaration names `sDeclared` (empty
// when it names none) at `declaredAt` of the text. Raises ParseError for an encoding
// the reader does not read or one at odds with the mark.
TextEncoding encodingChoose(ByteOrderMark mark, std::string_view sDeclared, std::size_t declaredAt);

}  // namespace kal::definition::xml::details
