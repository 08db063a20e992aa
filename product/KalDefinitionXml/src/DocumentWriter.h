// Writes a tree as a canonical definition document: UTF-8 without byte-order mark, the
// XML declaration, one element per line indented by two spaces a level (up to 32 levels;
// deeper ones line up with the 32nd), LF line ends, attributes in the order key, id,
// name, description, children in key order. The same tree always gives the same bytes.
// No recursion: any depth writes in constant stack.
#pragma once

#include "OutputSink.h"
#include "definition/Node.h"

namespace kal::definition::xml::details {

// True when the sink took every byte.
bool boDocumentWrite(const Node& root, OutputSink& sink);

}  // namespace kal::definition::xml::details
