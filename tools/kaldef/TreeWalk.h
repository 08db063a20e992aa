// A depth-first, pre-order walk of a tree with an explicit stack, so that trees of any
// depth are walked without deep recursion. The nodes are handed out writable because a
// node's item is reached only through the non-const Node::item(); the walk itself changes
// nothing, and the visitor must not change the children maps.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "definition/Node.h"

namespace kal::tools {

// Calls visitor.boEnter(pKey, node, depth, boFirst) for `top` (with `pTopKey`, depth 0)
// and then for each descendant in key order, with the entry's key, its depth below `top`
// and whether it is the first of its siblings; a false result ends the walk at once.
// After a node's subtree, calls visitor.vLeave(node, depth).
template <class Visitor>
void vTreeWalk(definition::Node& top, const std::string* pTopKey, Visitor& visitor) {
  using definition::details::NodeAccess;
  using Iterator = definition::Node::Children::iterator;
  struct Frame {
    definition::Node* m_pNode;
    Iterator m_next;
  };
  if (!visitor.boEnter(pTopKey, top, 0, true)) {
    return;
  }
  std::vector<Frame> frames{{&top, NodeAccess::children(top).begin()}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    definition::Node::Children& siblings = NodeAccess::children(*frame.m_pNode);
    if (frame.m_next == siblings.end()) {
      visitor.vLeave(*frame.m_pNode, frames.size() - 1);
      frames.pop_back();
      continue;
    }
    const bool boFirst = frame.m_next == siblings.begin();
    auto& [key, child] = *frame.m_next++;
    if (!visitor.boEnter(&key, child, frames.size(), boFirst)) {
      return;
    }
    frames.push_back({&child, NodeAccess::children(child).begin()});
  }
}

}  // namespace kal::tools
