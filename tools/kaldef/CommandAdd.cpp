// kaldef add FILE PARENT-ID ID [NAME [DESCRIPTION]]: a new child, keyed by its identifier.
#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

int commandAdd(const Invocation& invocation, Report& report) {
  const auto& operands = invocation.m_operands;
  const auto text = [&](std::size_t index) {
    return index < operands.size() ? std::string(operands[index]) : std::string();
  };
  const definition::Item item(text(2), text(3), text(4));
  return documentEdit(invocation, report, [&](definition::Node& root, std::string& sReason) {
    definition::Node* const pParent = pNodeNamed(root, operands[1], sReason);
    if (pParent == nullptr) {
      return kExitNotFound;
    }
    try {
      pParent->nodeAdd(item);
    } catch (const definition::DuplicateKeyError& error) {
      sReason = "the node " + sQuoted(operands[1]) + " has a child with the key " +
                sQuoted(error.sKeyGet()) + " already";
      return kExitNotFound;
    }
    return kExitSuccess;
  });
}

}  // namespace kal::tools
