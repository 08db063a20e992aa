// kaldef new [--force] [--id ID] [--name NAME] [--description TEXT] FILE: a document that
// holds only its root. An existing FILE is refused unless --force; even then the new
// document takes its place whole or not at all.
#include <sys/stat.h>

#include <sstream>

#include "definition/XmlDocument.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/DocumentSave.h"

namespace kal::tools {

int commandNew(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  definition::Node root;
  root.item() = definition::Item(std::string(invocation.m_sIdNew.value_or("")),
                                 std::string(invocation.m_sName.value_or("")),
                                 std::string(invocation.m_sDescription.value_or("")));
  std::ostringstream document;
  if (!definition::XmlDocument(root).boWrite(document)) {
    vErrorAppend(report.m_sErr, sOperandName(sFile), 0, 0, "cannot write the document");
    return kExitWriteFailed;
  }
  if (sFile == kStdinOperand) {
    report.m_sOut += document.view();
    return kExitSuccess;
  }
  using Existing = definition::xml::FileReplacement::Existing;
  struct stat status {};
  if (!invocation.m_boForce && ::lstat(std::string(sFile).c_str(), &status) == 0) {
    vErrorAppend(report.m_sErr, sOperandName(sFile), 0, 0,
                 "the file exists already; --force replaces it");
    return kExitNotFound;
  }
  // A file that appears between the look and the save is still not replaced.
  return boDocumentSave(document.view(), sFile,
                        invocation.m_boForce ? Existing::kReplace : Existing::kRefuse,
                        report.m_sErr)
             ? kExitSuccess
             : kExitWriteFailed;
}

}  // namespace kal::tools
