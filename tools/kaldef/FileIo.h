// The one file operation the tool makes itself: whole writes, retried on EINTR. Files
// are read through the document library (kal/definition/xml/FileRead.h).
#pragma once

#include <string_view>

namespace kal::tools {

// Leaves errno set on failure.
bool boAllWritten(int fd, std::string_view bytes);

}  // namespace kal::tools
