// A pre-order walk in key order that hands each node out with the keys from the
// document's root down to it, for output that names every node by its key path.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "definition/Node.h"
#include "kaldef/TreeWalk.h"

namespace kal::tools {

// Calls visit(node, keys, depth) for `top` and each of its descendants; `keys` leads
// from the root to the node and starts with `topKeys`, the keys that lead to `top`;
// `depth` counts the node's levels below the root.
template <class Visit>
void vKeyedWalk(definition::Node& top, std::vector<const std::string*> topKeys, Visit visit) {
  struct Visitor {
    bool boEnter(const std::string* pKey, definition::Node& node, std::size_t depth, bool) {
      m_keys.resize(m_topDepth + depth - (depth > 0 ? 1 : 0));
      if (depth > 0) {
        m_keys.push_back(pKey);
      }
      m_visit(static_cast<const definition::Node&>(node), m_keys, m_keys.size());
      return true;
    }
    void vLeave(definition::Node&, std::size_t) {}

    std::vector<const std::string*> m_keys;
    std::size_t m_topDepth;
    Visit& m_visit;
  };
  const std::size_t topDepth = topKeys.size();
  Visitor visitor{std::move(topKeys), topDepth, visit};
  vTreeWalk(top, nullptr, visitor);
}

}  // namespace kal::tools
