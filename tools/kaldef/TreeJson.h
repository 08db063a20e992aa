// A tree as JSON for other programs: one object per node with the members, in this
// order, "key" (for every node below the shown one, and for the shown one when it is not
// the document's root), "id", "name", "description" and "children", an array of the
// child objects in key order. Every text is exact: a text that is valid UTF-8 is a JSON
// string; any other text is given instead as the member "<name>-base64" ("id-base64",
// ...) holding the standard base64 (RFC 4648) of its bytes.
//
// Layout: one node a line, indented as the outline, the closing "]}" of a node with
// children on a line of its own.
#pragma once

#include <string>

#include "definition/Node.h"

namespace kal::tools {

// Appends `top` and its subtree as one JSON value and a newline; `pTopKey` is top's key
// in its parent's children map, or null for a root.
void vTreeJsonAppend(std::string& out, const definition::Node& top, const std::string* pTopKey);

}  // namespace kal::tools
