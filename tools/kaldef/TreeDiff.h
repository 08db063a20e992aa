// The differences between two trees, matched by key path: one line per node that only
// the second tree has ("+ PATH" and its texts, as the outline shows them), that only the
// first has ("- PATH" and its texts), or whose texts differ ("~ PATH", then for each
// changed text its name, the old and the new text: `name "Rot" -> "Red"`). The lines
// come in the outline's order, keys ascending; a subtree that only one tree has gives a
// line for each of its nodes, unless it is one side of a move (see SubtreeMoves): then
// the move is one line where the subtree was, "moved OLD -> NEW", or "renamed OLD -> NEW"
// when only its key changed, and nothing where it went.
#pragma once

#include <string>

#include "definition/Node.h"

namespace kal::tools {

// With `boJson`, each line is one JSON object instead: "format", "change" ("added",
// "removed", "changed", "moved", "renamed"), "path", then "old" and "new", objects with
// the texts (a changed node's changed ones only), or for a move "to", the new path.
//
// Appends the lines; false when the trees do not differ. Without `boMoves`, no moves are
// looked for: a moved subtree is removed and added.
bool boTreeDiffAppend(std::string& out, const definition::Node& before,
                      const definition::Node& after, bool boMoves, bool boJson);

}  // namespace kal::tools
