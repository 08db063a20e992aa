// The frame of the commands that change a document: load it, change its tree, and put
// the canonical result where the command line says: in place of FILE through the atomic
// save (so that the change happens whole or the file stays byte for byte as it was), into
// -o OUTPUT, or on standard output when FILE is "-". A rewrite that drops comments or
// processing instructions says so on standard error, unless --quiet. A change that
// changes nothing leaves FILE untouched (its inode and times too), and says so with
// --verbose.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "definition/Node.h"
#include "kaldef/Invocation.h"
#include "kaldef/Report.h"

namespace kal::tools {

// What a change is told and tells: the name its error lines start with, where they go,
// and whether it changed the tree.
struct ChangeContext {
  std::string_view m_sName;
  std::string& m_sErr;
  bool m_boChanged = false;
};

// Changes the tree of a loaded document. Returns kExitSuccess, or the status of a
// refusal after appending its error lines to `context.m_sErr`; nothing is written then.
using TreeChange = std::function<int(definition::Node& root, ChangeContext& context)>;

// Applies `change` to the document in the invocation's first operand and writes it.
int documentEdit(const Invocation& invocation, Report& report, const TreeChange& change);

// The change that one edit command (add, set, remove, move, rename) makes.
int editApply(const Invocation& edit, definition::Node& root, ChangeContext& context);

// Appends the error line of a refusal and returns its status, kExitNotFound.
int refusal(std::string& sErr, std::string_view sName, std::string_view sReason);

// The canonical document of `root`, and a note on what of `input` it drops (unless
// `boQuiet`) in `sErr`; false when it cannot be written.
bool boRewrite(definition::Node& root, std::string_view input, std::string_view sName, bool boQuiet,
               std::string& document, std::string& sErr);

}  // namespace kal::tools
