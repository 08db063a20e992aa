// kaldef find [--all] FILE ID | [--all] --name PATTERN FILE: the key path of the node
// with the identifier (or a name that matches the pattern), or of every such node.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/Glob.h"
#include "kaldef/LineEscape.h"
#include "kaldef/SearchOrder.h"

namespace kal::tools {

int commandFind(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  definition::Node root;
  if (!boDocumentLoad(sFile, root, nullptr, report.m_sErr)) {
    return kExitLoadFailed;
  }
  const auto boMatches = [&](const definition::Item& item) {
    return invocation.m_sName ? boGlobMatch(*invocation.m_sName, item.sNameGet())
                              : item.sIdGet() == invocation.m_operands[1];
  };
  const SearchOrder order(root);
  bool boFound = false;
  for (std::size_t index = 0; index < order.size(); ++index) {
    if (boMatches(order.node(index).item())) {
      report.m_sOut += order.sPath(index) + '\n';
      boFound = true;
      if (!invocation.m_boAll) {
        break;
      }
    }
  }
  if (boFound) {
    return kExitSuccess;
  }
  if (invocation.m_sName) {
    vErrorAppend(report.m_sErr, sOperandName(sFile), 0, 0,
                 "no node has a name that matches " + sQuoted(*invocation.m_sName));
  } else {
    vIdMissingAppend(report.m_sErr, sOperandName(sFile), invocation.m_operands[1]);
  }
  return kExitNotFound;
}

}  // namespace kal::tools
