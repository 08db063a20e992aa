/*
 * Tests the child map reached through NodeAccess, without visiting the children.
 */
#include "kal/definition/xml/HasChildren.h"

namespace kal::definition::xml {

bool boHasChildren(const Node& node) {
  return !details::NodeAccess::children(node).empty();
}

}  // namespace kal::definition::xml
