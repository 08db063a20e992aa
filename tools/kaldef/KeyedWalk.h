// A pre-order walk in key order that hands each node out with the keys from the
// document's root down to it, for output that names every node by its key path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "definition/Node.h"
#include "definition/TreeWalk.h"

namespace kal::tools {

// Calls visit(node, keys, depth) for `top` and each of its descendants; `keys` leads
// from the root to the node and starts with `topKeys`, the keys that lead to `top`;
// `depth` counts the node's levels below the root.
template <class Visit>
void vKeyedWalk(const definition::Node& top, std::vector<const std::string*> keys, Visit visit) {
  const std::size_t topDepth = keys.size();
  for (definition::TreeWalk walk(top); walk.boNext();) {
    const definition::TreeWalk::Step& step = walk.step();
    if (step.m_event != definition::TreeWalk::Event::kEnter) {
      continue;
    }
    if (step.m_depth > 0) {
      keys.resize(topDepth + step.m_depth - 1);
      keys.push_back(step.m_pKey);
    }
    visit(*step.m_pNode, keys, topDepth + step.m_depth);
  }
}

}  // namespace kal::tools
