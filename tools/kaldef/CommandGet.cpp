// kaldef get FILE ID id|name|description: one text of one node, exactly as it is, for
// scripts; a newline follows it.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"

namespace kal::tools {

int commandGet(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  const std::string_view sId = invocation.m_operands[1];
  const std::string_view sField = invocation.m_operands[2];
  definition::Node root;
  if (!boDocumentLoad(sFile, root, nullptr, report.m_sErr)) {
    return kExitLoadFailed;
  }
  const definition::Node* const pNode = root.pNodeByIdGet(sId);
  if (pNode == nullptr) {
    vIdMissingAppend(report.m_sErr, sOperandName(sFile), sId);
    return kExitNotFound;
  }
  const definition::Item& item = pNode->item();
  report.m_sOut += sField == "id"     ? item.sIdGet()
                   : sField == "name" ? item.sNameGet()
                                      : item.sDescriptionGet();
  report.m_sOut += '\n';
  return kExitSuccess;
}

}  // namespace kal::tools
