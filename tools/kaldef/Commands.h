// The commands of kaldef. Each works on its operands, gathers what it prints in `report`
// and returns the exit status.
#pragma once

#include "kaldef/Invocation.h"
#include "kaldef/Report.h"

namespace kal::tools {

int commandCheck(const Invocation& invocation, Report& report);
int commandShow(const Invocation& invocation, Report& report);
int commandFind(const Invocation& invocation, Report& report);
int commandFormat(const Invocation& invocation, Report& report);

}  // namespace kal::tools
