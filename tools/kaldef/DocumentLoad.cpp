#include "kaldef/DocumentLoad.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "definition/XmlDocument.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/FileIo.h"
#include "kaldef/TextEscape.h"

namespace kal::tools {

namespace {

bool boRefused(definition::ReadResult& result, std::string_view sWhat) {
  result = definition::ReadResult();
  result.m_sMessage = std::string(sWhat) + ": " + std::strerror(errno);
  return false;
}

// The document reader's stream form ends the input at the end of the document element,
// which would let anything after it pass unseen. Standard input is therefore gathered
// whole into an anonymous file and read by path, with the rules of a file.
bool boStdinRead(definition::Node& root, std::string& bytes, definition::ReadResult& result) {
  if (!boAllRead(STDIN_FILENO, bytes)) {
    return boRefused(result, "cannot read standard input");
  }
  const FileDescriptor buffer(::memfd_create("kaldef-stdin", MFD_CLOEXEC));
  if (!buffer.boValid() || !boAllWritten(buffer.get(), bytes)) {
    return boRefused(result, "cannot keep standard input");
  }
  return definition::XmlDocument(root).boRead("/proc/self/fd/" + std::to_string(buffer.get()),
                                              result);
}

// The file's bytes are read after the document, so that a file that cannot be opened is
// reported by the reader as for every other command.
bool boFileRead(std::string_view sPath, definition::Node& root, std::string* pBytes,
                definition::ReadResult& result) {
  if (!definition::XmlDocument(root).boRead(sPath, result)) {
    return false;
  }
  if (pBytes == nullptr) {
    return true;
  }
  const FileDescriptor file(::open(std::string(sPath).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.boValid() || !boAllRead(file.get(), *pBytes)) {
    return boRefused(result, "cannot read " + sQuoted(sPath));
  }
  return true;
}

}  // namespace

std::string sOperandName(std::string_view sOperand) {
  if (sOperand == kStdinOperand) {
    return "<stdin>";
  }
  std::string name;
  vEscapedAppend(name, sOperand);
  return name;
}

bool boDocumentLoad(std::string_view sOperand, definition::Node& root, std::string* pBytes,
                    std::string& sErr) {
  definition::ReadResult result;
  std::string stdinBytes;
  const bool boLoaded = sOperand == kStdinOperand
                            ? boStdinRead(root, pBytes != nullptr ? *pBytes : stdinBytes, result)
                            : boFileRead(sOperand, root, pBytes, result);
  if (!boLoaded) {
    vErrorAppend(sErr, sOperandName(sOperand), result.m_line, result.m_column, result.m_sMessage);
  }
  return boLoaded;
}

}  // namespace kal::tools
