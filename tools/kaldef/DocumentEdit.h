// The frame of the commands that change a file: load it, change its tree, and replace
// the file through the atomic save, so that the change happens whole or the file stays
// byte for byte as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "definition/Node.h"
#include "kaldef/Invocation.h"
#include "kaldef/Report.h"

namespace kal::tools {

// Changes the tree of a loaded document. Returns kExitSuccess, or the status of a
// refusal with its reason (one line) in `sReason`; the file is then left alone.
using TreeChange = std::function<int(definition::Node& root, std::string& sReason)>;

// Applies `change` to the document in the invocation's first operand and saves it.
int documentEdit(const Invocation& invocation, Report& report, const TreeChange& change);

// The node the identifier names, or null with a reason that says so.
definition::Node* pNodeNamed(definition::Node& root, std::string_view sId, std::string& sReason);

}  // namespace kal::tools
