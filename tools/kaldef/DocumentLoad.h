// Loading the document an operand names: a file (a regular file, a FIFO, a device, a
// process substitution), or standard input for "-". Every input is read once, to its end,
// as the library reads a file, so all are held to the same rules: the whole input must be
// exactly one document, and it is refused at its first byte that cannot be.
#pragma once

#include <string>
#include <string_view>

#include "definition/Node.h"

namespace kal::tools {

inline constexpr std::string_view kStdinOperand = "-";

// The operand as messages and lists show it: "<stdin>" for standard input, "" (two
// quotes) for an empty name, otherwise the file name escaped as vEscapedAppend does.
std::string sOperandName(std::string_view sOperand);

// Reads the document into `root`, a new node. With `pBytes`, also gives the input's
// bytes. On failure appends the error line to `sErr` and returns false.
bool boDocumentLoad(std::string_view sOperand, definition::Node& root, std::string* pBytes,
                    std::string& sErr);

}  // namespace kal::tools
