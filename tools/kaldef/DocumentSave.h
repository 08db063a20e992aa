// Where the commands that make or change a document put the result: a file, replaced
// atomically through the library's FileReplacement (the old file stays as it was unless
// the new document is wholly in place, and an interrupted save leaves no temporary file
// behind), or standard output.
#pragma once

#include <string>
#include <string_view>

#include "kal/definition/xml/FileReplacement.h"
#include "kaldef/Report.h"

namespace kal::tools {

// Puts `document` into `sFile`: with kReplace in place of any file there, with kRefuse
// only where no file is. On failure appends the error line, with the system's reason
// where there is one, to `sErr` and returns false.
bool boDocumentSave(std::string_view document, std::string_view sFile,
                    definition::xml::FileReplacement::Existing existing, std::string& sErr);

// Puts `document` into `sDestination`, a file or "-" for standard output. Returns the
// exit status.
int resultWrite(std::string_view document, std::string_view sDestination, Report& report);

}  // namespace kal::tools
