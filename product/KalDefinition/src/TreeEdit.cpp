// Removing and moving entries of a tree, by taking map nodes out of children maps.
#include "kal/definition/TreeEdit.h"

#include <utility>

#include "definition/TreeWalk.h"
#include "kal/definition/DuplicateKeyError.h"

namespace kal::definition {

namespace {

using details::NodeAccess;

// True when `candidate` is `top` or one of its descendants.
bool boInSubtree(const Node& top, const Node& candidate) {
  for (TreeWalk walk(top); walk.boNext();) {
    if (walk.step().m_pNode == &candidate) {
      return true;
    }
  }
  return false;
}

}  // namespace

NodeEntry nodeEntryFind(Node& top, const Node& node) {
  for (TreeWalk walk(top); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_pNode == &node) {
      // The walk reads through const; the parent is a node of `top`'s tree, which the
      // caller may change.
      return {const_cast<Node*>(walk.pParentGet()), step.m_pKey};
    }
  }
  return {};
}

MoveIntoSubtreeError::MoveIntoSubtreeError()
    : std::invalid_argument("a node cannot be moved into its own subtree") {}

MoveIntoSubtreeError::~MoveIntoSubtreeError() = default;

Node& nodeChildInsert(Node& parent, const std::string& sKey, Node&& child) {
  Node::Children& children = NodeAccess::children(parent);
  const auto position = children.lower_bound(sKey);
  if (position != children.end() && position->first == sKey) {
    throw DuplicateKeyError(sKey);
  }
  return children.emplace_hint(position, sKey, std::move(child))->second;
}

bool boChildRemove(Node& parent, std::string_view sKey) {
  Node::Children& children = NodeAccess::children(parent);
  const auto position = children.find(sKey);
  if (position == children.end()) {
    return false;
  }
  // The node's own destructor releases its subtree without recursion.
  children.erase(position);
  return true;
}

Node& nodeChildMove(Node& parent, std::string_view sKey, Node& newParent,
                    std::string_view sNewKey) {
  Node::Children& from = NodeAccess::children(parent);
  const auto position = from.find(sKey);
  if (position == from.end()) {
    throw std::out_of_range("no entry with the key to move");
  }
  Node& moved = position->second;
  const bool boSameKey = sNewKey == sKey;
  if (&newParent == &parent && boSameKey) {
    return moved;
  }
  Node::Children& to = NodeAccess::children(newParent);
  auto target = to.lower_bound(sNewKey);
  if (target != to.end() && target->first == sNewKey) {
    throw DuplicateKeyError(std::string(sNewKey));
  }
  if (boInSubtree(moved, newParent)) {
    throw MoveIntoSubtreeError();
  }
  // The only allocation, the new key, comes before anything changes; neither extracting
  // nor inserting a map node allocates or copies, so nothing can fail from there on.
  std::string sKeyNew = boSameKey ? std::string() : std::string(sNewKey);
  if (target == position) {
    ++target;  // a rename past the moved entry's own place: the hint must stay valid
  }
  Node::Children::node_type entry = from.extract(position);
  if (!boSameKey) {
    entry.key().swap(sKeyNew);
  }
  return to.insert(target, std::move(entry))->second;
}

Node& nodeChildMove(Node& parent, std::string_view sKey, Node& newParent) {
  return nodeChildMove(parent, sKey, newParent, sKey);
}

}  // namespace kal::definition
