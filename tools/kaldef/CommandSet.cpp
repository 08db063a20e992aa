// kaldef set [-o OUTPUT] [--first] [--quiet] FILE NODE [--id NEW-ID] [--name NAME]
// [--description TEXT]: new texts for one node. A new identifier leaves the entry's key as
// it was, as the model does.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/KeyPath.h"

namespace kal::tools {

int commandSet(const Invocation& invocation, Report& report) {
  return documentEdit(
      invocation, report,
      [&](definition::Node& root, std::string_view sName, std::string& sErr) -> int {
        const auto location =
            nodeLocate(root, invocation.m_operands[1], invocation.m_boFirst, sName, sErr);
        if (!location) {
          return kExitNotFound;
        }
        definition::Item& item = location->m_pNode->item();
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
