/*
 * Sends a finished document to a file or to the report's output. Files go through a replacement
 * held by an InterruptCleanup, and its outcome is turned into one error line or none.
 */
#include "kaldef/DocumentSave.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/InterruptCleanup.h"

namespace kal::tools {

bool boDocumentSave(std::string_view document, std::string_view sFile,
                    definition::xml::FileReplacement::Existing existing, std::string& sErr) {
  struct stat status {};
  // lstat does not follow links, so a dangling symbolic link counts as existing. The answer only
  // picks the wording of the error; `existing` decides about replacing.
  const bool boExisted = ::lstat(std::string(sFile).c_str(), &status) == 0;
  bool boSaved = false;
  int error = 0;
  {
    // Each step reports failure only as false; errno holds the system's reason.
    errno = 0;
    InterruptCleanup cleanup(sFile);
    definition::xml::FileReplacement& replacement = cleanup.replacement();
    // The chain stops at the first step that fails, so a later step cannot overwrite its errno.
    boSaved =
        replacement.boValid() && replacement.boWrite(document) && replacement.boCommit(existing);
    // Copied inside the block, because the cleanup's destructor runs at its end and may change
    // errno.
    error = errno;
  }
  if (!boSaved) {
    std::string sMessage = boExisted ? "cannot replace the file" : "cannot write the file";
    if (error != 0) {
      sMessage += ": ";
      sMessage += std::strerror(error);
    }
    if (boExisted) {
      sMessage += "; it is left as it was";
    }
    vErrorAppend(sErr, sOperandName(sFile), 0, 0, sMessage);
  }
  return boSaved;
}

int resultWrite(std::string_view document, std::string_view sDestination, Report& report) {
  if (sDestination == kStdinOperand) {
    report.m_sOut += document;
    return kExitSuccess;
  }
  return boDocumentSave(document, sDestination,
                        definition::xml::FileReplacement::Existing::kReplace, report.m_sErr)
             ? kExitSuccess
             : kExitWriteFailed;
}

}  // namespace kal::tools
