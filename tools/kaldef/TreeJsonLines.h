// A tree as JSON Lines, for trees nested deeper than JSON readers accept: one object a
// line per node, in the outline's order, with the members "depth" (levels below the
// root), "key" (but for the root), "id", "name" and "description", each text as
// vJsonMemberAppend writes it. A line's parent is the nearest line before it one level
// up, so the output grows with the nodes, whatever the depth. With the path, each line
// starts with "path", the key path from the document's root: that grows with the depth
// too, with the square of it for a chain.
#pragma once

#include <string>
#include <vector>

#include "definition/Node.h"

namespace kal::tools {

// Appends the lines of `top` and its subtree; `topKeys` lead from the root to `top`.
void vTreeJsonLinesAppend(std::string& out, const definition::Node& top,
                          std::vector<const std::string*> topKeys, bool boPath);

}  // namespace kal::tools
