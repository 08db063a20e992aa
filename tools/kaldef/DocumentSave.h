// Replacing a file with a tree's document through the library's atomic save, for the
// commands that change files: the old file stays as it was unless the new document is
// wholly in place, and an interrupted save leaves no temporary file behind.
#pragma once

#include <string>
#include <string_view>

#include "definition/Node.h"

namespace kal::tools {

// Replaces `sFile` with the document of `root`. On failure appends the error line, with
// the system's reason where there is one, to `sErr` and returns false.
bool boDocumentSave(definition::Node& root, std::string_view sFile, std::string& sErr);

}  // namespace kal::tools
