// Reads a whole file into one buffer sized from the file.
#pragma once

#include <string>
#include <string_view>

namespace kal::definition::xml::details {

// Replaces `bytes` with the file's content; false with the reason in `sError` when the
// file cannot be opened or read.
bool boFileRead(std::string_view path, std::string& bytes, std::string& sError);

}  // namespace kal::definition::xml::details
