// The library's one native export. The definition lives in the document library; this
// entry point forwards to it unchanged.
#include "definition/Export.h"
#include "definition/Node.h"
#include "kal/definition/xml/HasChildren.h"

namespace kal::definition {

KAL_BRIDGE_EXPORT bool Node::boHasChildren() const {
  return xml::boHasChildren(*this);
}

}  // namespace kal::definition
