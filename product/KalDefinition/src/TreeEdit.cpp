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

Node& nodeChildMove(Node& parent, std::string_view sKey, Node& newParent) {
  Node::Children& from = NodeAccess::children(parent);
  const auto position = from.find(sKey);
  if (position == from.end()) {
    throw std::out_of_range("no entry with the key to move");
  }
  Node& moved = position->second;
  if (&newParent == &parent) {
    return moved;
  }
  Node::Children& to = NodeAccess::children(newParent);
  const auto target = to.lower_bound(sKey);
  if (target != to.end() && target->first == sKey) {
    throw DuplicateKeyError(position->first);
  }
  if (boInSubtree(moved, newParent)) {
    throw MoveIntoSubtreeError();
  }
  // Neither extracting nor inserting a map node allocates or copies: nothing can fail
  // from here on.
  return to.insert(target, from.extract(position))->second;
}

}  // namespace kal::definition
