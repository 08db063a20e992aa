/*
 * Lists a tree's nodes breadth first and rebuilds a node's keys through its parents' indices.
 */
#include "kaldef/SearchOrder.h"

#include <algorithm>

#include "kaldef/KeyPath.h"

namespace kal::tools {

SearchOrder::SearchOrder(const definition::Node& root) {
  m_entries.push_back({&root, nullptr, 0});
  // The entries are their own queue: each node's children are appended after it.
  for (std::size_t index = 0; index < m_entries.size(); ++index) {
    // The loop runs over the tree's own children, so m_entries may reallocate while it grows.
    for (const auto& [key, child] : m_entries[index].m_pNode->children()) {
      m_entries.push_back({&child, &key, index});
    }
  }
}

std::vector<const std::string*> SearchOrder::keys(std::size_t index) const {
  std::vector<const std::string*> keys;
  // Climbs to index 0, the root, collecting keys from the bottom up.
  for (; index != 0; index = m_entries[index].m_parent) {
    keys.push_back(m_entries[index].m_pKey);
  }
  std::reverse(keys.begin(), keys.end());
  return keys;
}

std::string SearchOrder::sPath(std::size_t index) const {
  return sKeyPath(keys(index));
}

}  // namespace kal::tools
