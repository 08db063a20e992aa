// Reading a tree back from the JSON Lines that `show --json-lines` writes, for trees
// nested deeper than JSON readers take: one object a line per node, in pre-order, with the
// members "depth" (a number), "key", "id", "name" and "description" (strings, or their
// "-base64" forms), and optionally "format" (the version, 1) and "path" (not used: the
// depths give the structure). The first line is the top, which becomes the root, its key
// not used; every later line lies deeper than the first and at most one level below the
// line before it, and its parent is the nearest line before it one level up. A member
// left out is empty text; a node without a key is keyed by its identifier.
//
// The input is read in blocks, refused at its first wrong byte, and kept no longer than a
// line: memory grows with the tree, not with the input.
#pragma once

#include "definition/Node.h"
#include "kaldef/JsonTreeRead.h"

namespace kal::tools {

// Reads everything `fd` delivers into `root`, a new node. False with the reason in
// `error` when the input is not such a document or cannot be read.
bool boJsonLinesTreeRead(int fd, definition::Node& root, JsonReadError& error);

}  // namespace kal::tools
