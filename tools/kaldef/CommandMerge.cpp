#include "kaldef/Commands.h"
namespace kal::tools {
int commandMerge(const Invocation&, Report&) {
  return kExitUsage;
}
}  // namespace kal::tools
