// kaldef format [--check | -i] FILE...: the writer's canonical form of each file.
//
// By default the canonical form goes to standard output. With -i a file is rewritten
// only when its bytes differ from the canonical form, so that a canonical file keeps its
// inode and times, and then through the atomic save, so that a failed write leaves the
// old file as it was. With --check nothing is written but the names of the files that
// are not canonical.
#include <algorithm>
#include <sstream>

#include "definition/XmlDocument.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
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
  std::ostringstream canonical;
  if (!definition::XmlDocument(root).boWrite(canonical)) {
    vErrorAppend(report.m_sErr, sOperandName(sOperand), 0, 0, "cannot write the canonical form");
    return kExitWriteFailed;
  }
  const bool boCanonical = canonical.view() == bytes;
  if (invocation.m_boCheck) {
    if (!boCanonical) {
      report.m_sOut += sOperandName(sOperand) + '\n';
    }
    return boCanonical ? kExitSuccess : kExitNotFound;
  }
  if (!invocation.m_boInPlace) {
    report.m_sOut += canonical.view();
    return kExitSuccess;
  }
  if (!boCanonical && !boDocumentSave(root, sOperand, report.m_sErr)) {
    return kExitWriteFailed;
  }
  return kExitSuccess;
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
