// The texts that explain the tool: the full help of --help, the help of one command
// (kaldef COMMAND --help), and the two lines of a usage error.
#pragma once

#include <string>
#include <string_view>

#include "kaldef/Invocation.h"

namespace kal::tools {

std::string sHelp();
std::string sCommandHelp(const CommandRule& rule);
// The reason, and where to read on: the command's help when a command was named.
std::string sUsageError(std::string_view sReason, const CommandRule* pRule);

}  // namespace kal::tools
