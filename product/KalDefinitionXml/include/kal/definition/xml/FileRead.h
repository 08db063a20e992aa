// Reading an open file to its end: for the library's reads by file name and for the tools
// that open their inputs themselves (standard input among them), so that every input read
// from a file meets the same rules. A read that a signal interrupts is retried; a failed
// read ends the input with errno's reason. No state: any thread may call, each on its own
// file.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "definition/Node.h"
#include "definition/XmlDocument.h"

namespace kal::definition::xml {

// Reads into `room` what one read of `descriptor` gives: the count of bytes, 0 at the end
// of the file, or -1 with errno set when the read fails.
std::ptrdiff_t blockRead(int descriptor, std::span<char> room);

// Reads the document that `descriptor` delivers, from where it stands to its end, into
// `node`, as XmlDocument::boRead does for a file it opens by name; the descriptor stays
// open, within the limits of `options`. A failed read gives ReadStatus::kCannotOpen and the
// message "cannot read <sInput>: <reason>". With `pBytes`, every byte read is also appended
// there.
bool boDocumentRead(int descriptor, Node& node, std::string_view sInput, std::string* pBytes,
                    const ReadOptions& options, ReadResult& result);

}  // namespace kal::definition::xml
