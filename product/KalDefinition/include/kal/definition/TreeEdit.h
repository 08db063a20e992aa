// Editing a tree beyond adding items: inserting a whole subtree, removing an entry with
// its subtree, and moving an entry with its subtree to another parent. A moved subtree is not
// copied: its map node is taken out of one children map and put into the other, so every node in it
// keeps its address. Neither operation recurses per level. No locks: callers serialise.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "definition/Node.h"

namespace kal::definition {

// Raised by nodeChildMove when the new parent is the moved node or lies in its subtree.
class MoveIntoSubtreeError : public std::invalid_argument {
 public:
  MoveIntoSubtreeError();
  ~MoveIntoSubtreeError() override;
};

// Where a node is held: the node whose children map has its entry, and the entry's key.
struct NodeEntry {
  Node* m_pParent = nullptr;
  const std::string* m_pKey = nullptr;
};

// The entry of `node` in `top`'s tree; both null when `node` is `top` or not in its
// tree. Nodes do not know their parents: this searches the tree.
NodeEntry nodeEntryFind(Node& top, const Node& node);

// Puts `child`, with its subtree, into `parent`'s children under `sKey` and returns it
// there; the subtree is moved, not copied. Throws DuplicateKeyError when `parent` has the
// key already, leaving both `parent` and `child` unchanged.
Node& nodeChildInsert(Node& parent, const std::string& sKey, Node&& child);

// Removes the entry `sKey` of `parent`, destroying its node and the node's subtree.
// False, changing nothing, when `parent` has no such entry.
bool boChildRemove(Node& parent, std::string_view sKey);

// Moves the entry `sKey` of `parent` into `newParent`'s children under `sNewKey`.
// Throws std::out_of_range when `parent` has no such entry, DuplicateKeyError when
// `newParent` has an entry under `sNewKey` other than the moved one, and
// MoveIntoSubtreeError when `newParent` is the moved node or one of its descendants; on
// any failure the tree is unchanged. Moving an entry to the parent it is in under its own
// key changes nothing; under another key it renames the entry. Returns the moved node.
Node& nodeChildMove(Node& parent, std::string_view sKey, Node& newParent, std::string_view sNewKey);

// As above, under the same key.
Node& nodeChildMove(Node& parent, std::string_view sKey, Node& newParent);

}  // namespace kal::definition
