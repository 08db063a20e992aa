// kaldef diff [--no-moves] [--json] FILE1 FILE2 | --git PATH OLD HEX MODE NEW HEX MODE: how the
// second document's tree differs from the first's. Exits as diff does: 0 when the trees are equal,
// 1 when they differ, 2 on trouble.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/TreeDiff.h"

namespace kal::tools {

namespace {

constexpr int kDiffTrouble = 2;  // diff's status when it could not compare

// git names the side of an added or deleted file /dev/null: an empty tree.
bool boSideLoad(const Invocation& invocation, std::string_view sFile, definition::Node& root,
                std::string& sErr) {
  return (invocation.m_boGit && sFile == "/dev/null") || boDocumentLoad(sFile, root, nullptr, sErr);
}

}  // namespace

int commandDiff(const Invocation& invocation, Report& report) {
  report.m_outputFailedStatus = kDiffTrouble;
  // As git's diff driver: PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE.
  const auto& operands = invocation.m_operands;
  const std::string_view sBefore = invocation.m_boGit ? operands[1] : operands[0];
  const std::string_view sAfter = invocation.m_boGit ? operands[4] : operands[1];
  definition::Node before;
  definition::Node after;
  const bool boBefore = boSideLoad(invocation, sBefore, before, report.m_sErr);
  if (!boSideLoad(invocation, sAfter, after, report.m_sErr) || !boBefore) {
    return kDiffTrouble;
  }
  if (invocation.m_boGit) {
    // git takes any other status than 0 for a driver that died.
    report.m_sOut +=
        "kaldef diff a/" + sOperandName(operands[0]) + " b/" + sOperandName(operands[0]) + '\n';
    boTreeDiffAppend(report.m_sOut, before, after, !invocation.m_boNoMoves, invocation.m_boJson);
    return kExitSuccess;
  }
  return boTreeDiffAppend(report.m_sOut, before, after, !invocation.m_boNoMoves,
                          invocation.m_boJson)
             ? kExitNotFound
             : kExitSuccess;
}

}  // namespace kal::tools
