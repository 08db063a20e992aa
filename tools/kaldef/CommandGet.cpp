// kaldef get [--first] FILE NODE id|name|description: one text of one node, exactly as
// it is, for scripts; a newline follows it.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/KeyPath.h"

namespace kal::tools {

int commandGet(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  const std::string_view sField = invocation.m_operands[2];
  definition::Node root;
  if (!boDocumentLoad(sFile, root, nullptr, report.m_sErr)) {
    return kExitLoadFailed;
  }
  const std::optional<NodeLocation> location = nodeLocate(
      root, invocation.m_operands[1], invocation.m_boFirst, sOperandName(sFile), report.m_sErr);
  if (!location) {
    return kExitNotFound;
  }
  const definition::Item& item = location->m_pNode->item();
  report.m_sOut += sField == "id"     ? item.sIdGet()
                   : sField == "name" ? item.sNameGet()
                                      : item.sDescriptionGet();
  report.m_sOut += '\n';
  return kExitSuccess;
}

}  // namespace kal::tools
