// The file operations the tool makes itself: whole writes, retried on EINTR, and reading
// a small input (an edit script) whole. Documents are read through the document library
// (kal/definition/xml/FileRead.h).
#pragma once

#include <string>
#include <string_view>

namespace kal::tools {

// Leaves errno set on failure.
bool boAllWritten(int fd, std::string_view bytes);

// Appends everything `fd` delivers to `bytes`. Leaves errno set on failure.
bool boAllRead(int fd, std::string& bytes);

}  // namespace kal::tools
