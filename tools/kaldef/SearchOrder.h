// Every node of a tree in the order in which Node::pNodeByIdGet searches it: the root,
// then its descendants level by level, each level in key order, with each node's way
// from the root, so that all matches of a search can be listed with their key paths.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "definition/Node.h"

namespace kal::tools {

class SearchOrder {
 public:
  explicit SearchOrder(const definition::Node& root);

  std::size_t size() const { return m_entries.size(); }
  const definition::Node& node(std::size_t index) const { return *m_entries[index].m_pNode; }

  // The keys that lead from the root to the node at `index`.
  std::vector<const std::string*> keys(std::size_t index) const;
  // The key path of the node at `index`, as sKeyPath writes it.
  std::string sPath(std::size_t index) const;

 private:
  struct Entry {
    const definition::Node* m_pNode;
    const std::string* m_pKey;  // null for the root
    std::size_t m_parent;       // the parent's index; unused for the root
  };

  std::vector<Entry> m_entries;
};

}  // namespace kal::tools
