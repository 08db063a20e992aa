// Feeds a document reader from a file descriptor or a stream buffer, a block at a time,
// until the input ends or the reader has refused it.
#pragma once

#include <streambuf>
#include <string>

#include "DocumentReader.h"

namespace kal::definition::xml::details {

// Reads `descriptor` to its end into `reader`, a block at a time. `expected` is the size
// the input is expected to have (a regular file's, and one byte more to see its end),
// so that room for it is made at once, or 0. False with `result` set when reading fails
// (errno's text after `sWhat`) or the reader refuses the input.
bool boDescriptorRead(int descriptor, std::size_t expected, DocumentReader& reader,
                      const std::string& sWhat, ReadResult& result);

// Reads `buffer` to its end into `reader`, taking what the buffer has ready each time
// rather than waiting for a whole block. Exceptions of the buffer pass unchanged.
bool boBufferRead(std::streambuf& buffer, DocumentReader& reader, ReadResult& result);

}  // namespace kal::definition::xml::details
