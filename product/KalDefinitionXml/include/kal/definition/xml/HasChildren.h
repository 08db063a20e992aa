// The implementation behind kal::definition::Node::boHasChildren, which the bridge
// library exports and forwards here.
#pragma once

#include "definition/Node.h"

namespace kal::definition::xml {

bool boHasChildren(const Node& node);

}  // namespace kal::definition::xml
