// kaldef show [--json | --json-lines [--path]] [--first] FILE [NODE]: the tree, or one
// node's subtree, as outline, JSON or JSON Lines.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/KeyPath.h"
#include "kaldef/TreeJson.h"
#include "kaldef/TreeJsonLines.h"
#include "kaldef/TreeOutline.h"

namespace kal::tools {

int commandShow(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  definition::Node root;
  if (!boDocumentLoad(sFile, root, nullptr, report.m_sErr)) {
    return kExitLoadFailed;
  }
  // Without a NODE operand the whole tree is shown: the root, with no parent and no keys.
  NodeLocation shown{&root, nullptr, {}};
  if (invocation.m_operands.size() > 1) {
    std::optional<NodeLocation> location = nodeLocate(
        root, invocation.m_operands[1], invocation.m_boFirst, sOperandName(sFile), report.m_sErr);
    if (!location) {
      return kExitNotFound;
    }
    shown = std::move(*location);
  }
  // Null for the root, which has no key. The pointer is taken before m_keys is moved from below;
  // it points to the string itself, not into the vector, so it stays good in the branches that use
  // it.
  const std::string* const pKey = shown.m_keys.empty() ? nullptr : shown.m_keys.back();
  // JSON Lines is tested first, so it wins if both flags are set.
  if (invocation.m_boJsonLines) {
    vTreeJsonLinesAppend(report.m_sOut, *shown.m_pNode, std::move(shown.m_keys),
                         invocation.m_boPath);
  } else if (invocation.m_boJson) {
    vTreeJsonAppend(report.m_sOut, *shown.m_pNode, pKey);
  } else {
    vTreeOutlineAppend(report.m_sOut, *shown.m_pNode, pKey);
  }
  return kExitSuccess;
}

}  // namespace kal::tools
