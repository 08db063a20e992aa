// kaldef show [--json | --json-lines] FILE [ID]: the tree, or one node's subtree, as
// outline, JSON or JSON Lines.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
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
  NodeLocation shown{&root, {}};
  if (invocation.m_operands.size() > 1) {
    const std::string_view sId = invocation.m_operands[1];
    std::optional<NodeLocation> location = nodeLocate(root, sId);
    if (!location) {
      vIdMissingAppend(report.m_sErr, sOperandName(sFile), sId);
      return kExitNotFound;
    }
    shown = std::move(*location);
  }
  const std::string* const pKey = shown.m_keys.empty() ? nullptr : shown.m_keys.back();
  if (invocation.m_boJsonLines) {
    vTreeJsonLinesAppend(report.m_sOut, *shown.m_pNode, std::move(shown.m_keys));
  } else if (invocation.m_boJson) {
    vTreeJsonAppend(report.m_sOut, *shown.m_pNode, pKey);
  } else {
    vTreeOutlineAppend(report.m_sOut, *shown.m_pNode, pKey);
  }
  return kExitSuccess;
}

}  // namespace kal::tools
