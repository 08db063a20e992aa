// kaldef move [-o OUTPUT] [--first] [--quiet] FILE NODE NEW-PARENT: the node with its
// subtree, under the same key, to another parent.
#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

// Both nodes are located before the tree changes, because the move works on the pointers they
// give. A refusal returns a status other than success, on which documentEdit stops before it
// writes.
int commandMove(const Invocation& invocation, Report& report) {
  const std::string_view sNode = invocation.m_operands[1];
  const std::string_view sNewParent = invocation.m_operands[2];
  return documentEdit(
      invocation, report,
      [&](definition::Node& root, std::string_view sName, std::string& sErr) -> int {
        const bool boFirst = invocation.m_boFirst;
        const auto moved = nodeLocate(root, sNode, boFirst, sName, sErr);
        // The second lookup runs only if the first found its node, so a missing NODE adds no
        // second error, and the one test below covers both lookups.
        const auto newParent =
            moved ? nodeLocate(root, sNewParent, boFirst, sName, sErr) : std::nullopt;
        if (!newParent) {
          return kExitNotFound;
        }
        // The root has no parent to be taken from, and m_pParent is dereferenced below.
        if (moved->m_pParent == nullptr) {
          return refusal(sErr, sName, "the root " + sQuoted(sNode) + " cannot be moved");
        }
        try {
          definition::nodeChildMove(*moved->m_pParent, *moved->m_keys.back(), *newParent->m_pNode);
        } catch (const definition::DuplicateKeyError& error) {
          return refusal(sErr, sName,
                         "the node " + sQuoted(sNewParent) + " has a child with the key " +
                             sQuoted(error.sKeyGet()) + " already");
        } catch (const definition::MoveIntoSubtreeError&) {
          // For example, a node cannot become a child of its own child.
          return refusal(
              sErr, sName,
              "the node " + sQuoted(sNewParent) + " lies in the subtree of " + sQuoted(sNode));
        }
        return kExitSuccess;
      });
}

}  // namespace kal::tools
