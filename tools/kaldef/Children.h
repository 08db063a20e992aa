// A node's children for reading, in key order.
#pragma once

#include "definition/Node.h"

namespace kal::tools {

inline const definition::Node::Children& childrenOf(const definition::Node& node) {
  return definition::details::NodeAccess::children(node);
}

}  // namespace kal::tools
