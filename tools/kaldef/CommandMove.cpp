// kaldef move FILE ID NEW-PARENT-ID: the node with its subtree, under the same key, to
// another parent.
#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

int commandMove(const Invocation& invocation, Report& report) {
  const std::string_view sId = invocation.m_operands[1];
  const std::string_view sNewParentId = invocation.m_operands[2];
  return documentEdit(invocation, report, [&](definition::Node& root, std::string& sReason) {
    definition::Node* const pNode = pNodeNamed(root, sId, sReason);
    definition::Node* const pNewParent =
        pNode != nullptr ? pNodeNamed(root, sNewParentId, sReason) : nullptr;
    if (pNewParent == nullptr) {
      return kExitNotFound;
    }
    const definition::NodeEntry entry = definition::nodeEntryFind(root, *pNode);
    if (entry.m_pParent == nullptr) {
      sReason = "the root " + sQuoted(sId) + " cannot be moved";
      return kExitNotFound;
    }
    try {
      definition::nodeChildMove(*entry.m_pParent, *entry.m_pKey, *pNewParent);
    } catch (const definition::DuplicateKeyError& error) {
      sReason = "the node " + sQuoted(sNewParentId) + " has a child with the key " +
                sQuoted(error.sKeyGet()) + " already";
      return kExitNotFound;
    } catch (const definition::MoveIntoSubtreeError&) {
      sReason = "the node " + sQuoted(sNewParentId) + " lies in the subtree of " + sQuoted(sId);
      return kExitNotFound;
    }
    return kExitSuccess;
  });
}

}  // namespace kal::tools
