// The library's one native export, the model's Node::boHasChildren, compiled into the
// library's shared object. The definition lives in the document library; this entry point
// forwards to it unchanged.
#include "bridge/Export.h"
#include "definition/Node.h"
#include "kal/definition/xml/HasChildren.h"

namespace kal::definition {

KAL_BRIDGE_EXPORT bool Node::boHasChildren() const {
  return xml::boHasChildren(*this);
}

}  // namespace kal::definition
