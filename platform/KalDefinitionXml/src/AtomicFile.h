// Replaces a file so that it never holds a partial document: the new content goes to a
// fresh file in the same directory, which is flushed to disk and then renamed over the
// target. A symbolic link as target is followed, and the file it points to replaced.
#pragma once

#include <functional>
#include <string_view>

#include "OutputSink.h"

namespace kal::definition::xml::details {

// `contentWrite` writes the new content into the sink it is given and returns false
// when the sink refused bytes. False on any failure, and then the old file is intact
// and the new one removed; this holds for exceptions of `contentWrite` too, which pass
// unchanged. The new file keeps the old one's mode, or gets 0666 less the umask.
bool boFileReplace(std::string_view path, const std::function<bool(OutputSink&)>& contentWrite);

}  // namespace kal::definition::xml::details
