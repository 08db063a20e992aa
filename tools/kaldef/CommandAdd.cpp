// kaldef add [-o OUTPUT] [--first] [--quiet] FILE PARENT ID [NAME [DESCRIPTION]]: a new
// child, keyed by its identifier.
#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

int commandAdd(const Invocation& invocation, Report& report) {
  const auto& operands = invocation.m_operands;
  // Gives an empty string for an operand left out: with FILE PARENT ID alone, indices 3 and 4 are
  // past the end, so name and description are empty.
  const auto text = [&](std::size_t index) {
    return index < operands.size() ? std::string(operands[index]) : std::string();
  };
  const definition::Item item(text(2), text(3), text(4));
  return documentEdit(
      invocation, report,
      [&](definition::Node& root, std::string_view sName, std::string& sErr) -> int {
        const auto parent = nodeLocate(root, operands[1], invocation.m_boFirst, sName, sErr);
        if (!parent) {
          return kExitNotFound;
        }
        // A key already taken under the parent shows as an exception from nodeAdd; catching it
        // here turns it into a message naming parent and key, with refusal's result as the
        // callback's status.
        try {
          parent->m_pNode->nodeAdd(item);
        } catch (const definition::DuplicateKeyError& error) {
          return refusal(sErr, sName,
                         "the node " + sQuoted(operands[1]) + " has a child with the key " +
                             sQuoted(error.sKeyGet()) + " already");
        }
        return kExitSuccess;
      });
}

}  // namespace kal::tools
