// Opens a document file for reading by its UTF-8 name, as the platform names files.
#pragma once

#include <string_view>

namespace kal::definition::xml::details {

// A descriptor open for reading, or -1 with errno set. A name holding U+0000 is refused
// (EINVAL): no file can have it.
int fileOpenForRead(std::string_view path);

}  // namespace kal::definition::xml::details
