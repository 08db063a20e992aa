#include "kaldef/DocumentEdit.h"

#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/DocumentSave.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

int documentEdit(const Invocation& invocation, Report& report, const TreeChange& change) {
  const std::string_view sFile = invocation.m_operands[0];
  definition::Node root;
  if (!boDocumentLoad(sFile, root, nullptr, report.m_sErr)) {
    return kExitLoadFailed;
  }
  std::string sReason;
  if (const int status = change(root, sReason); status != kExitSuccess) {
    vErrorAppend(report.m_sErr, sOperandName(sFile), 0, 0, sReason);
    return status;
  }
  return boDocumentSave(root, sFile, report.m_sErr) ? kExitSuccess : kExitWriteFailed;
}

definition::Node* pNodeNamed(definition::Node& root, std::string_view sId, std::string& sReason) {
  definition::Node* const pNode = root.pNodeByIdGet(sId);
  if (pNode == nullptr) {
    sReason = "no node has the identifier " + sQuoted(sId);
  }
  return pNode;
}

}  // namespace kal::tools
