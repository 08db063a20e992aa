// kaldef import [-o OUTPUT] [--json-lines] FILE.json: the document of a tree given as
// `show --json` (or `show --json-lines`) writes it, in canonical form, on standard output
// or into OUTPUT.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "definition/XmlDocument.h"
#include "kal/definition/xml/FileDescriptor.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/DocumentSave.h"
#include "kaldef/JsonLinesTreeRead.h"
#include "kaldef/JsonTreeRead.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

int commandImport(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  const bool boStdin = sFile == kStdinOperand;
  const definition::xml::FileDescriptor opened(
      boStdin ? -1 : ::open(std::string(sFile).c_str(), O_RDONLY | O_CLOEXEC));
  if (!boStdin && !opened.boValid()) {
    vErrorAppend(report.m_sErr, sOperandName(sFile), 0, 0,
                 "cannot open " + sQuoted(sFile) + ": " + std::strerror(errno));
    return kExitLoadFailed;
  }
  const int fd = boStdin ? STDIN_FILENO : opened.get();
  definition::Node root;
  JsonReadError error;
  if (!(invocation.m_boJsonLines ? boJsonLinesTreeRead(fd, root, error)
                                 : boJsonTreeRead(fd, root, error))) {
    vErrorAppend(report.m_sErr, sOperandName(sFile), error.m_line, error.m_column,
                 error.m_sMessage);
    return kExitLoadFailed;
  }
  std::ostringstream document;
  if (!definition::XmlDocument(root).boWrite(document)) {
    vErrorAppend(report.m_sErr, sOperandName(sFile), 0, 0, "cannot write the document");
    return kExitWriteFailed;
  }
  // The whole input is read before OUTPUT is touched: OUTPUT may be the file the JSON
  // came from.
  return resultWrite(document.view(), invocation.m_sOutput.value_or(kStdinOperand), report);
}

}  // namespace kal::tools
