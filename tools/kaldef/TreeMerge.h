// A three-way merge of trees by key path: what changed from BASE to THEIRS is applied to
// OURS, where OURS did not change the same thing another way.
//
// Each side's changes are found as diff finds them: texts of a node at the same path,
// subtrees removed, subtrees added, and whole subtrees moved or renamed (equal, at a path
// the other tree lacks). Beyond that, a removed and an added subtree whose tops have the
// same texts are a move too, with the differences below the top as changes there. A path of BASE is
// followed into OURS through OURS' moves, so that THEIRS' change of a node that OURS moved or
// renamed reaches it where it went. They merge: changes of different nodes, of different texts of
// one node, the same change on both sides, and adds, removes, moves and renames of different nodes.
// A conflict is one text changed two ways, a change (texts, an add below it, a move) against a
// remove, two moves of one node to different places, or two different subtrees added at one path;
// OURS' choice stays for it.
#pragma once

#include <string>
#include <vector>

#include "definition/Node.h"

namespace kal::tools {

// One conflict: the path in BASE, and what each side did there.
struct MergeConflict {
  std::string m_sPath;
  std::string m_sOurs;
  std::string m_sTheirs;
};

// Merges THEIRS' changes from `base` into `ours`; `theirs` gives up the subtrees it added.
// Returns the conflicts, in the order found (field changes, adds, moves, removes).
std::vector<MergeConflict> treeMerge(const definition::Node& base, definition::Node& ours,
                                     definition::Node& theirs);

}  // namespace kal::tools
