// kaldef add [-o OUTPUT] [--first] [--quiet] [--verbose] FILE PARENT ID [NAME
// [DESCRIPTION]]: a new child, keyed by its identifier.
#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kaldef/EditChanges.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"
#include "kaldef/Report.h"

namespace kal::tools {

int addChange(const Invocation& edit, definition::Node& root, ChangeContext& context) {
  const auto& operands = edit.m_operands;
  // NAME and DESCRIPTION may be left out: with only FILE, PARENT and ID the size is 3, so text(3)
  // and text(4) give empty strings instead of reading past the end.
  const auto text = [&](std::size_t index) {
    return index < operands.size() ? std::string(operands[index]) : std::string();
  };
  const auto parent =
      nodeLocate(root, operands[1], edit.m_boFirst, context.m_sName, context.m_sErr);
  if (!parent) {
    return kExitNotFound;
  }
  try {
    // A key already taken under this parent shows up as the exception, which becomes a refusal
    // status.
    parent->m_pNode->nodeAdd(definition::Item(text(2), text(3), text(4)));
  } catch (const definition::DuplicateKeyError& error) {
    return refusal(context.m_sErr, context.m_sName,
                   "the node " + sQuoted(operands[1]) + " has a child with the key " +
                       sQuoted(error.sKeyGet()) + " already");
  }
  // Reached only once the child is in; a refused add leaves the flag as earlier script lines set
  // it.
  context.m_boChanged = true;
  return kExitSuccess;
}

}  // namespace kal::tools
