/*
 * Tells whether a node has at least one direct child.
 */
#include "kal/definition/xml/HasChildren.h"

namespace kal::definition::xml {

bool boHasChildren(const Node& node) {
  return !node.children().empty();
}

}  // namespace kal::definition::xml
