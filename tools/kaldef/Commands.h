// The commands of kaldef. Each works on its operands, gathers what it prints in `report`
// and returns the exit status.
#pragma once

#include "kaldef/Invocation.h"
#include "kaldef/Report.h"

namespace kal::tools {

int commandNew(const Invocation& invocation, Report& report);
int commandCheck(const Invocation& invocation, Report& report);
int commandShow(const Invocation& invocation, Report& report);
int commandFind(const Invocation& invocation, Report& report);
int commandGet(const Invocation& invocation, Report& report);
int commandPaths(const Invocation& invocation, Report& report);
int commandDiff(const Invocation& invocation, Report& report);
int commandFormat(const Invocation& invocation, Report& report);
int commandImport(const Invocation& invocation, Report& report);
// add, set, remove, move and rename.
int commandChange(const Invocation& invocation, Report& report);
int commandEdit(const Invocation& invocation, Report& report);
int commandMerge(const Invocation& invocation, Report& report);

}  // namespace kal::tools
