// kaldef merge [-o OUTPUT | --git] [--quiet] BASE OURS THEIRS: the changes from BASE to
// OURS and to THEIRS in one tree. Exits 0 when they merge cleanly and 1 with a conflict,
// whose paths and sides go to standard error; OURS' choice stands in the result for each.
//
// With --git it is git's merge driver: the operands are %O %A %B, the result replaces
// %A (OURS), and the status is what git reads from a driver: 0 merged, non-zero
// conflicted (the file in %A then holds the result with OURS' choices).
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/DocumentSave.h"
#include "kaldef/TreeMerge.h"

namespace kal::tools {

int commandMerge(const Invocation& invocation, Report& report) {
  const auto& operands = invocation.m_operands;
  definition::Node base;
  definition::Node ours;
  definition::Node theirs;
  std::string oursBytes;
  bool boLoaded = boDocumentLoad(operands[0], base, nullptr, report.m_sErr);
  boLoaded = boDocumentLoad(operands[1], ours, &oursBytes, report.m_sErr) && boLoaded;
  boLoaded = boDocumentLoad(operands[2], theirs, nullptr, report.m_sErr) && boLoaded;
  if (!boLoaded) {
    return kExitLoadFailed;
  }
  const std::string sOurs = sOperandName(operands[1]);
  const std::vector<MergeConflict> conflicts = treeMerge(base, ours, theirs);
  for (const MergeConflict& conflict : conflicts) {
    report.m_sErr += sOurs + ": error: conflict at " + conflict.m_sPath + ": ours " +
                     conflict.m_sOurs + ", theirs " + conflict.m_sTheirs + "; ours kept\n";
  }
  std::string document;
  if (!boRewrite(ours, oursBytes, sOurs, invocation.m_boQuiet, document, report.m_sErr)) {
    return kExitWriteFailed;
  }
  const std::string_view sDestination =
      invocation.m_boGit ? operands[1] : invocation.m_sOutput.value_or(kStdinOperand);
  const int status = resultWrite(document, sDestination, report);
  return status != kExitSuccess ? status : conflicts.empty() ? kExitSuccess : kExitNotFound;
}

}  // namespace kal::tools
