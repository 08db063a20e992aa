// kaldef set FILE ID [--id NEW-ID] [--name NAME] [--description DESCRIPTION]: new texts
// for one node. A new identifier leaves the entry's key as it was, as the model does.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"

namespace kal::tools {

int commandSet(const Invocation& invocation, Report& report) {
  return documentEdit(invocation, report, [&](definition::Node& root, std::string& sReason) {
    definition::Node* const pNode = pNodeNamed(root, invocation.m_operands[1], sReason);
    if (pNode == nullptr) {
      return kExitNotFound;
    }
    definition::Item& item = pNode->item();
    if (invocation.m_sIdNew) {
      item.vIdSet(std::string(*invocation.m_sIdNew));
    }
    if (invocation.m_sName) {
      item.vNameSet(std::string(*invocation.m_sName));
    }
    if (invocation.m_sDescription) {
      item.vDescriptionSet(std::string(*invocation.m_sDescription));
    }
    return kExitSuccess;
  });
}

}  // namespace kal::tools
