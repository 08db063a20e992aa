// kaldef format [--check | -i | -o OUTPUT] [--quiet] FILE...: the writer's canonical form
// of each file.
//
// By default the canonical form goes to standard output; with -o OUTPUT into that file,
// through the atomic save. With -i a file is rewritten only when its bytes differ from the
// canonical form, so that a canonical file keeps its inode and times, and then through the
// atomic save, so that a failed write leaves the old file as it was. With --check nothing is
// written but the names of the files that are not canonical.
#include <algorithm>

#include "kaldef/Commands.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/DocumentSave.h"

namespace kal::tools {

namespace {

// Formats one operand and returns its exit status.
int operandFormat(std::string_view sOperand, const Invocation& invocation, Report& report) {
  definition::Node root;
  std::string bytes;
  if (!boDocumentLoad(sOperand, root, &bytes, report.m_sErr)) {
    return kExitLoadFailed;
  }
  const std::string sName = sOperandName(sOperand);
  std::string canonical;
  // --check rewrites nothing, so it drops nothing either.
  if (!boRewrite(root, bytes, sName, invocation.m_boQuiet || invocation.m_boCheck, canonical,
                 report.m_sErr)) {
    return kExitWriteFailed;
  }
  const bool boCanonical = canonical == bytes;
  if (invocation.m_boCheck) {
    if (!boCanonical) {
      report.m_sOut += sName + '\n';
    }
    return boCanonical ? kExitSuccess : kExitNotFound;
  }
  if (invocation.m_boInPlace) {
    return boCanonical ? kExitSuccess : resultWrite(canonical, sOperand, report);
  }
  return resultWrite(canonical, invocation.m_sOutput.value_or(kStdinOperand), report);
}

}  // namespace

int commandFormat(const Invocation& invocation, Report& report) {
  int status = kExitSuccess;
  for (const std::string_view operand : invocation.m_operands) {
    status = std::max(status, operandFormat(operand, invocation, report));
  }
  return status;
}

}  // namespace kal::tools
