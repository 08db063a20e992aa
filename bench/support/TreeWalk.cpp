/*
 * Compares two trees, finds the node a breadth-first search ends on, and loads a tree from text.
 * Both walks keep their pending nodes in vectors, so the depth of a tree does not add to the call
 * stack, and they reach children through NodeAccess in the container's own order.
 */
#include "support/TreeWalk.h"

#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "definition/XmlDocument.h"

namespace kal::bench {

using kal::definition::Node;
using kal::definition::details::NodeAccess;

bool boTreesEqual(Node& a, Node& b) {
  std::vector<std::pair<Node*, Node*>> pending{{&a, &b}};
  while (!pending.empty()) {
    auto [pA, pB] = pending.back();
    pending.pop_back();
    const Node::Children& childrenA = NodeAccess::children(*pA);
    const Node::Children& childrenB = NodeAccess::children(*pB);
    if (!(pA->item() == pB->item()) || childrenA.size() != childrenB.size()) {
      return false;
    }
    // The sizes are equal by now, so testing itA alone keeps itB in range too.
    for (auto itA = childrenA.begin(), itB = childrenB.begin(); itA != childrenA.end();
         ++itA, ++itB) {
      if (itA->first != itB->first) {
        return false;
      }
      pending.emplace_back(const_cast<Node*>(&itA->second), const_cast<Node*>(&itB->second));
    }
  }
  return true;
}

std::string sLastReachedId(Node& root) {
  Node* pLast = &root;
  std::vector<Node*> level{&root};
  std::vector<Node*> next;
  while (!level.empty()) {
    for (Node* pParent : level) {
      for (auto& [sKey, child] : NodeAccess::children(*pParent)) {
        // Overwritten for each child, so the deepest level's last node remains; a childless root
        // yields its own identifier.
        pLast = &child;
        next.push_back(&child);
      }
    }
    level.swap(next);
    next.clear();
  }
  return pLast->item().sIdGet();
}

void vTreeLoad(Node& root, std::string_view text) {
  std::istringstream input{std::string(text)};
  kal::definition::ReadResult result;
  if (!kal::definition::XmlDocument(root).boRead(input, result)) {
    throw std::runtime_error("the reader refused a generated document: " + result.m_sMessage);
  }
}

}  // namespace kal::bench
