// kaldef paths FILE: the key path of every node, one a line, in the outline's order.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/KeyPath.h"
#include "kaldef/KeyedWalk.h"

namespace kal::tools {

int commandPaths(const Invocation& invocation, Report& report) {
  definition::Node root;
  if (!boDocumentLoad(invocation.m_operands[0], root, nullptr, report.m_sErr)) {
    return kExitLoadFailed;
  }
  vKeyedWalk(root, {},
             [&](const definition::Node&, const std::vector<const std::string*>& keys,
                 std::size_t) { report.m_sOut += sKeyPath(keys) + '\n'; });
  return kExitSuccess;
}

}  // namespace kal::tools
