// Places an offset of the parsed UTF-8 text in the input it was decoded from, for the
// diagnostics of a refused read.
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

// Sets the line, column and input offset of `offset` in `text`; counting starts at
// `start`, the end of any byte-order mark that `text` still holds.
void vPositionSet(std::string_view text, std::size_t start, std::size_t offset, TextSource source,
                  ReadResult& result);

}  // namespace kal::definition::xml::details
