// Reads a whole file into one buffer sized from the file. A file that reports no size (a
// pipe or a device) is read only up to the document's end, as a stream is: it may never
// end, or end only when its writer lets go.
#pragma once

#include <string>
#include <string_view>

namespace kal::definition::xml::details {

// Replaces `bytes` with the file's content (for a pipe or device, the document it
// delivers); false with the reason in `sError` when the file cannot be opened or read.
bool boFileRead(std::string_view path, std::string& bytes, std::string& sError);

}  // namespace kal::definition::xml::details
