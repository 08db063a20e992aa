// The texts that explain the tool: the short usage shown with a usage error, and the
// full help of --help.
#pragma once

#include <string>

namespace kal::tools {

std::string sUsage();
std::string sHelp();

}  // namespace kal::tools
