/*
 * Turns an operand into a tree: it picks a descriptor, then boDocumentRead parses from it. A
 * failed open has no place in the input and is reported with 0, 0, while a failed read passes on
 * the line and column from its result. sOperandName gives the start of the error line,
 * sInputDescribe the wording inside the message.
 */
#include "kaldef/DocumentLoad.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "definition/XmlDocument.h"
#include "kal/definition/xml/FileDescriptor.h"
#include "kal/definition/xml/FileRead.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

namespace {

// What a failure of the input itself is called in messages.
std::string sInputDescribe(std::string_view sOperand) {
  if (sOperand == kStdinOperand) {
    return "standard input";
  }
  return sQuoted(sOperand);
}

}  // namespace

std::string sOperandName(std::string_view sOperand) {
  if (sOperand == kStdinOperand) {
    return "<stdin>";
  }
  if (sOperand.empty()) {
    return sQuoted(sOperand);  // so that the line still names it
  }
  std::string name;
  vEscapedAppend(name, sOperand);
  return name;
}

bool boDocumentLoad(std::string_view sOperand, definition::Node& root, std::string* pBytes,
                    std::string& sErr) {
  const std::string sName = sOperandName(sOperand);
  // Stays empty for standard input, so no FileDescriptor is made for a descriptor this function
  // did not open. For a file it lives until the return, past the read that uses fd.
  std::optional<definition::xml::FileDescriptor> file;
  int fd = STDIN_FILENO;
  if (sOperand != kStdinOperand) {
    file.emplace(::open(std::string(sOperand).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file->boValid()) {
      vErrorAppend(sErr, sName, 0, 0,
                   "cannot open " + sInputDescribe(sOperand) + ": " + std::strerror(errno));
      return false;
    }
    fd = file->get();
  }
  definition::ReadResult result;
  if (!definition::xml::boDocumentRead(fd, root, sInputDescribe(sOperand), pBytes, {}, result)) {
    vErrorAppend(sErr, sName, result.m_line, result.m_column, result.m_sMessage);
    return false;
  }
  return true;
}

}  // namespace kal::tools
