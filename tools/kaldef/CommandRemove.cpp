// kaldef remove [-o OUTPUT] [--first] [--quiet] FILE NODE: the node and its whole subtree.
#include "definition/Node.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

int commandRemove(const Invocation& invocation, Report& report) {
  const std::string_view sNode = invocation.m_operands[1];
  return documentEdit(
      invocation, report,
      [&](definition::Node& root, std::string_view sName, std::string& sErr) -> int {
        const auto location = nodeLocate(root, sNode, invocation.m_boFirst, sName, sErr);
        if (!location) {
          return kExitNotFound;
        }
        if (location->m_pParent == nullptr) {
          return refusal(sErr, sName, "the root " + sQuoted(sNode) + " cannot be removed");
        }
        // The key is copied first: removing the entry destroys the key it views.
        definition::boChildRemove(*location->m_pParent, std::string(*location->m_keys.back()));
        return kExitSuccess;
      });
}

}  // namespace kal::tools
