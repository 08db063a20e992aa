// kaldef find FILE ID: the key path of the node with the identifier.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/KeyPath.h"

namespace kal::tools {

int commandFind(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  const std::string_view sId = invocation.m_operands[1];
  definition::Node root;
  if (!boDocumentLoad(sFile, root, nullptr, report.m_sErr)) {
    return kExitFailure;
  }
  const std::optional<NodeLocation> location = nodeLocate(root, sId);
  if (!location) {
    vIdMissingAppend(report.m_sErr, sOperandName(sFile), sId);
    return kExitFailure;
  }
  report.m_sOut += sKeyPath(location->m_keys) + '\n';
  return kExitSuccess;
}

}  // namespace kal::tools
