// The outline of a tree for people: one node a line, in key order, indented two spaces
// a level, each line
//   ["KEY" -> ]"ID" "NAME" "DESCRIPTION"
// with the key shown only when it differs from the identifier, and every text escaped
// as sQuoted does. Below kIndentDepthMax levels a line starts with "[depth N] ".
#pragma once

#include <string>

#include "definition/Node.h"

namespace kal::tools {

// Appends the outline of `top` and its subtree; `pTopKey` is top's key in its parent's
// children map, or null for a root.
void vTreeOutlineAppend(std::string& out, const definition::Node& top, const std::string* pTopKey);

}  // namespace kal::tools
