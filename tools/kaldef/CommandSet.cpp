// kaldef set [-o OUTPUT] [--first] [--quiet] [--verbose] FILE NODE [--id NEW-ID] [--name
// NAME] [--description TEXT]: new texts for one node. A new identifier leaves the entry's
// key as it was, as the model does.
#include "definition/Node.h"
#include "kaldef/EditChanges.h"
#include "kaldef/KeyPath.h"
#include "kaldef/Report.h"

namespace kal::tools {

int setChange(const Invocation& edit, definition::Node& root, ChangeContext& context) {
  const auto location =
      nodeLocate(root, edit.m_operands[1], edit.m_boFirst, context.m_sName, context.m_sErr);
  if (!location) {
    return kExitNotFound;
  }
  definition::Item& item = location->m_pNode->item();
  const definition::Item before = item;
  if (edit.m_sIdNew) {
    item.vIdSet(std::string(*edit.m_sIdNew));
  }
  if (edit.m_sName) {
    item.vNameSet(std::string(*edit.m_sName));
  }
  if (edit.m_sDescription) {
    item.vDescriptionSet(std::string(*edit.m_sDescription));
  }
  context.m_boChanged = context.m_boChanged || item != before;
  return kExitSuccess;
}

}  // namespace kal::tools
