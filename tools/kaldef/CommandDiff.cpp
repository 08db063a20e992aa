// kaldef diff [--no-moves] [--json] FILE1 FILE2: how the second document's tree differs from the
// first's. Exits as diff does: 0 when the trees are equal, 1 when they differ, 2 on trouble.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/TreeDiff.h"

namespace kal::tools {

namespace {

constexpr int kDiffTrouble = 2;  // diff's status when it could not compare

}  // namespace

int commandDiff(const Invocation& invocation, Report& report) {
  report.m_outputFailedStatus = kDiffTrouble;
  definition::Node before;
  definition::Node after;
  const bool boBefore = boDocumentLoad(invocation.m_operands[0], before, nullptr, report.m_sErr);
  if (!boDocumentLoad(invocation.m_operands[1], after, nullptr, report.m_sErr) || !boBefore) {
    return kDiffTrouble;
  }
  return boTreeDiffAppend(report.m_sOut, before, after, !invocation.m_boNoMoves,
                          invocation.m_boJson)
             ? kExitNotFound
             : kExitSuccess;
}

}  // namespace kal::tools
