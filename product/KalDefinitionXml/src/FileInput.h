// Feeds a document reader from a file descriptor or a stream buffer, a block at a time,
// until the input ends or the reader has refused it.
#pragma once

#include <streambuf>
#include <string>

#include "DocumentReader.h"

namespace kal::definition::xml::details {

// Reads `descriptor` to its end into `reader`, a block at a time, appending every byte to
// `pBytes` when given. False with `result` set when reading fails (errno's text after
// `sWhat`) or the reader refuses the input.
bool boDescriptorRead(int descriptor, DocumentReader& reader, const std::string& sWhat,
                      std::string* pBytes, ReadResult& result);

// Reads `buffer` to its end into `reader`, taking what the buffer has ready each time
// rather than waiting for a whole block. Exceptions of the buffer pass unchanged.
bool boBufferRead(std::streambuf& buffer, DocumentReader& reader, ReadResult& result);

}  // namespace kal::definition::xml::details
