#include "kaldef/DocumentSave.h"

#include <cerrno>
#include <cstring>

#include "definition/XmlDocument.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/InterruptCleanup.h"

namespace kal::tools {

bool boDocumentSave(definition::Node& root, std::string_view sFile, std::string& sErr) {
  bool boSaved = false;
  int error = 0;
  {
    const InterruptCleanup cleanup(sFile);
    // The save reports failure only as false; errno holds the system's reason.
    errno = 0;
    boSaved = definition::XmlDocument(root).boWrite(sFile);
    error = errno;
  }
  if (!boSaved) {
    std::string sMessage = "cannot replace the file";
    if (error != 0) {
      sMessage += ": ";
      sMessage += std::strerror(error);
    }
    vErrorAppend(sErr, sOperandName(sFile), 0, 0, sMessage + "; it is left as it was");
  }
  return boSaved;
}

}  // namespace kal::tools
