// kaldef show [--json] FILE [ID]: the tree, or one node's subtree, as outline or JSON.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/KeyPath.h"
#include "kaldef/TreeJson.h"
#include "kaldef/TreeOutline.h"

namespace kal::tools {

int commandShow(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  definition::Node root;
  if (!boDocumentLoad(sFile, root, nullptr, report.m_sErr)) {
    return kExitFailure;
  }
  definition::Node* pShown = &root;
  const std::string* pKey = nullptr;
  if (invocation.m_operands.size() > 1) {
    const std::string_view sId = invocation.m_operands[1];
    const std::optional<NodeLocation> location = nodeLocate(root, sId);
    if (!location) {
      vIdMissingAppend(report.m_sErr, sOperandName(sFile), sId);
      return kExitFailure;
    }
    pShown = location->m_pNode;
    pKey = location->m_keys.empty() ? nullptr : location->m_keys.back();
  }
  if (invocation.m_boJson) {
    vTreeJsonAppend(report.m_sOut, *pShown, pKey);
  } else {
    vTreeOutlineAppend(report.m_sOut, *pShown, pKey);
  }
  return kExitSuccess;
}

}  // namespace kal::tools
