// The two tree operations of the definition model.
#include <tuple>
#include <utility>
#include <vector>

#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"

namespace kal::definition {

Node& Node::nodeAdd(const Item& item) {
  const std::string& sKey = item.sIdGet();
  // Children often come in key order (a document, a sorted list): a key past the last
  // one goes at the end without a search.
  auto position = !m_children.empty() && m_children.rbegin()->first < sKey
                      ? m_children.end()
                      : m_children.lower_bound(sKey);
  if (position != m_children.end() && position->first == sKey) {
    throw DuplicateKeyError(sKey);
  }
  // The entry goes in first and then takes its copy of the item: inserting moves no node,
  // so `item` (which may live in this tree) stays valid, and a copy that fails takes the
  // entry out again, leaving the tree as it was.
  const auto entry = m_children.emplace_hint(position, std::piecewise_construct,
                                             std::forward_as_tuple(sKey), std::forward_as_tuple());
  try {
    entry->second.m_item = item;
  } catch (...) {
    m_children.erase(entry);
    throw;
  }
  return entry->second;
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
