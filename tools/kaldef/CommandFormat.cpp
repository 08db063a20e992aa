// kaldef format [--check] FILE...: brings files into the writer's canonical form.
//
// A file is rewritten only when its bytes differ from the canonical form, so that a
// canonical file keeps its inode and times, and then through the writer's atomic
// replacement, so that a failed write leaves the old file as it was.
#include <sstream>

#include "definition/XmlDocument.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"

namespace kal::tools {

namespace {

// Formats one operand; false when it failed or (with --check) is not canonical.
bool boOperandFormat(std::string_view sOperand, bool boCheckOnly, Report& report) {
  definition::Node root;
  std::string bytes;
  if (!boDocumentLoad(sOperand, root, &bytes, report.m_sErr)) {
    return false;
  }
  const definition::XmlDocument document(root);
  std::ostringstream canonical;
  if (!document.boWrite(canonical)) {
    vErrorAppend(report.m_sErr, sOperandName(sOperand), 0, 0, "cannot write the canonical form");
    return false;
  }
  const bool boCanonical = canonical.view() == bytes;
  if (boCheckOnly) {
    if (!boCanonical) {
      report.m_sOut += sOperandName(sOperand) + '\n';
    }
    return boCanonical;
  }
  if (sOperand == kStdinOperand) {
    report.m_sOut += canonical.view();
    return true;
  }
  if (!boCanonical && !document.boWrite(sOperand)) {
    vErrorAppend(report.m_sErr, sOperandName(sOperand), 0, 0,
                 "cannot replace the file; it is left as it was");
    return false;
  }
  return true;
}

}  // namespace

int commandFormat(const Invocation& invocation, Report& report) {
  int status = kExitSuccess;
  for (const std::string_view operand : invocation.m_operands) {
    if (!boOperandFormat(operand, invocation.m_boCheck, report)) {
      status = kExitFailure;
    }
  }
  return status;
}

}  // namespace kal::tools
