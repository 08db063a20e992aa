// kaldef remove FILE ID: the node with the identifier and its whole subtree.
#include "definition/Node.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

int commandRemove(const Invocation& invocation, Report& report) {
  return documentEdit(invocation, report, [&](definition::Node& root, std::string& sReason) {
    definition::Node* const pNode = pNodeNamed(root, invocation.m_operands[1], sReason);
    if (pNode == nullptr) {
      return kExitNotFound;
    }
    const definition::NodeEntry entry = definition::nodeEntryFind(root, *pNode);
    if (entry.m_pParent == nullptr) {
      sReason = "the root " + sQuoted(invocation.m_operands[1]) + " cannot be removed";
      return kExitNotFound;
    }
    // The key is copied first: removing the entry destroys the key it views.
    definition::boChildRemove(*entry.m_pParent, std::string(*entry.m_pKey));
    return kExitSuccess;
  });
}

}  // namespace kal::tools
