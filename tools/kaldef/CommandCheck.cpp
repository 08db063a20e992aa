// kaldef check FILE...: every file is loaded, even after one has failed.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentLoad.h"

namespace kal::tools {

int commandCheck(const Invocation& invocation, Report& report) {
  int status = kExitSuccess;
  for (const std::string_view operand : invocation.m_operands) {
    definition::Node root;
    if (!boDocumentLoad(operand, root, nullptr, report.m_sErr)) {
      status = kExitLoadFailed;
    }
  }
  return status;
}

}  // namespace kal::tools
