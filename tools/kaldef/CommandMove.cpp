// kaldef move [-o OUTPUT] [--first] [--quiet] [--verbose] FILE NODE NEW-PARENT [--key
// NEW-KEY] and kaldef rename [...] FILE NODE NEW-KEY: the node with its subtree to another
// parent, under the same key or a new one; a rename is a move to the same parent.
#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/EditChanges.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"
#include "kaldef/Report.h"

namespace kal::tools {

namespace {

// Moves `moved` under `newParent` (its own parent for a rename) with the key `sKey`;
// `sNewParent` names the new parent in messages.
int entryMove(const NodeLocation& moved, std::string_view sNode, definition::Node& newParent,
              std::string_view sNewParent, std::string_view sKey, ChangeContext& context) {
  if (moved.m_pParent == nullptr) {
    return refusal(context.m_sErr, context.m_sName,
                   "the root " + sQuoted(sNode) + " cannot be moved or renamed");
  }
  const bool boChanged = moved.m_pParent != &newParent || *moved.m_keys.back() != sKey;
  try {
    // Copied first: the move changes the entry the key views.
    const std::string sOldKey(*moved.m_keys.back());
    definition::nodeChildMove(*moved.m_pParent, sOldKey, newParent, sKey);
  } catch (const definition::DuplicateKeyError& error) {
    return refusal(context.m_sErr, context.m_sName,
                   "the node " + sQuoted(sNewParent) + " has a child with the key " +
                       sQuoted(error.sKeyGet()) + " already");
  } catch (const definition::MoveIntoSubtreeError&) {
    return refusal(context.m_sErr, context.m_sName,
                   "the node " + sQuoted(sNewParent) + " lies in the subtree of " + sQuoted(sNode));
  }
  context.m_boChanged = context.m_boChanged || boChanged;
  return kExitSuccess;
}

}  // namespace

int moveChange(const Invocation& edit, definition::Node& root, ChangeContext& context) {
  const std::string_view sNode = edit.m_operands[1];
  const std::string_view sNewParent = edit.m_operands[2];
  const auto moved = nodeLocate(root, sNode, edit.m_boFirst, context.m_sName, context.m_sErr);
  const auto newParent =
      moved ? nodeLocate(root, sNewParent, edit.m_boFirst, context.m_sName, context.m_sErr)
            : std::nullopt;
  if (!newParent) {
    return kExitNotFound;
  }
  const std::string_view sKey = edit.m_sKeyNew          ? *edit.m_sKeyNew
                                : moved->m_keys.empty() ? std::string_view()
                                                        : *moved->m_keys.back();
  return entryMove(*moved, sNode, *newParent->m_pNode, sNewParent, sKey, context);
}

int renameChange(const Invocation& edit, definition::Node& root, ChangeContext& context) {
  const std::string_view sNode = edit.m_operands[1];
  const auto moved = nodeLocate(root, sNode, edit.m_boFirst, context.m_sName, context.m_sErr);
  if (!moved) {
    return kExitNotFound;
  }
  const std::string sParent = moved->m_keys.empty()
                                  ? std::string()
                                  : sKeyPath({moved->m_keys.begin(), moved->m_keys.end() - 1});
  return entryMove(*moved, sNode, moved->m_pParent != nullptr ? *moved->m_pParent : root, sParent,
                   edit.m_operands[2], context);
}

}  // namespace kal::tools
