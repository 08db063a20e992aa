// The changes of the edit commands, one each, for the command line and for the lines of
// an edit script alike. Each works on the tree of FILE as the invocation names it, notes
// in the context whether it changed anything, and returns the exit status.
#pragma once

#include "definition/Node.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/Invocation.h"

namespace kal::tools {

int addChange(const Invocation& edit, definition::Node& root, ChangeContext& context);
int setChange(const Invocation& edit, definition::Node& root, ChangeContext& context);
int removeChange(const Invocation& edit, definition::Node& root, ChangeContext& context);
int moveChange(const Invocation& edit, definition::Node& root, ChangeContext& context);
int renameChange(const Invocation& edit, definition::Node& root, ChangeContext& context);

}  // namespace kal::tools
