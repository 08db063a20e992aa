// Where the commands that make or change a document put the result. A regular file (or a
// name where none is yet) is replaced atomically through the library's FileReplacement:
// the old file stays as it was unless the new document is wholly in place, and an
// interrupted save leaves no temporary file behind. Anything else that can be written (a
// FIFO, a pipe, a terminal, /dev/null, another device) is written straight: it cannot be
// replaced. "-", /dev/stdout and /dev/fd/1 are standard output, in order with the rest of
// the report; /dev/stderr and /dev/fd/N are the process's descriptor as they are.
#pragma once

#include <string>
#include <string_view>

#include "kal/definition/xml/FileReplacement.h"
#include "kaldef/Report.h"

namespace kal::tools {

// Puts `document` into `sTarget`: a regular file with kReplace in place of any file there,
// with kRefuse only where no file is; anything else straight. On failure appends the error
// line, with the system's reason where there is one, to `sErr` and returns false.
bool boDocumentSave(std::string_view document, std::string_view sTarget,
                    definition::xml::FileReplacement::Existing existing, std::string& sErr);

// Puts `document` into `sDestination`, any target or "-" for standard output. Returns the
// exit status.
int resultWrite(std::string_view document, std::string_view sDestination, Report& report);

}  // namespace kal::tools
