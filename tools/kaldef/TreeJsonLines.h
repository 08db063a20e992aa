// A tree as JSON Lines, for trees nested deeper than JSON readers accept: one object a
// line per node, in the outline's order, with the members "path" (the key path from the
// document's root), "depth" (levels below the root), "key" (but for the root), "id",
// "name" and "description", each text as vJsonMemberAppend writes it.
#pragma once

#include <string>
#include <vector>

#include "definition/Node.h"

namespace kal::tools {

// Appends the lines of `top` and its subtree; `topKeys` lead from the root to `top`.
void vTreeJsonLinesAppend(std::string& out, const definition::Node& top,
                          std::vector<const std::string*> topKeys);

}  // namespace kal::tools
