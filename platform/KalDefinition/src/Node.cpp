// The two tree operations of the definition model.
#include <utility>
#include <vector>

#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"

namespace kal::definition {

Node& Node::nodeAdd(const Item& item) {
  const std::string& sKey = item.sIdGet();
  auto position = m_children.lower_bound(sKey);
  if (position != m_children.end() && position->first == sKey) {
    throw DuplicateKeyError(sKey);
  }
  // The copy is made before anything is inserted: a failure leaves the tree unchanged,
  // and `item` (which may live in this tree) is read while the map is still as it was.
  Node child;
  child.m_item = item;
  return m_children.emplace_hint(position, sKey, std::move(child))->second;
}

Node* Node::pNodeByIdGet(std::string_view sId) {
  if (m_item.sIdGet() == sId) {
    return this;
  }
  // Breadth-first, one level at a time, each level in key order.
  std::vector<Node*> level{this};
  std::vector<Node*> next;
  while (!level.empty()) {
    for (Node* parent : level) {
      for (auto& [key, child] : parent->m_children) {
        if (child.m_item.sIdGet() == sId) {
          return &child;
        }
        if (!child.m_children.empty()) {
          next.push_back(&child);
        }
      }
    }
    level.swap(next);
    next.clear();
  }
  return nullptr;
}

}  // namespace kal::definition
