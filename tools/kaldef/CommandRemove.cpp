// kaldef remove [-o OUTPUT] [--first] [--quiet] [--verbose] FILE NODE: the node and its
// whole subtree.
#include "definition/Node.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/EditChanges.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"
#include "kaldef/Report.h"

namespace kal::tools {

int removeChange(const Invocation& edit, definition::Node& root, ChangeContext& context) {
  const std::string_view sNode = edit.m_operands[1];
  const auto location = nodeLocate(root, sNode, edit.m_boFirst, context.m_sName, context.m_sErr);
  if (!location) {
    return kExitNotFound;
  }
  if (location->m_pParent == nullptr) {
    return refusal(context.m_sErr, context.m_sName,
                   "the root " + sQuoted(sNode) + " cannot be removed");
  }
  // The key is copied first: removing the entry destroys the key it views.
  definition::boChildRemove(*location->m_pParent, std::string(*location->m_keys.back()));
  context.m_boChanged = true;
  return kExitSuccess;
}

}  // namespace kal::tools
