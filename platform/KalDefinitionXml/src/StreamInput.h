// Gathers one document from a stream buffer: takes what the buffer holds, refills it
// only while the document's end is not in sight, and stops right after the document
// element's end tag, so a stream that goes on is neither read to its end nor waited on.
#pragma once

#include <streambuf>
#include <string>

namespace kal::definition::xml::details {

// Appends the document's bytes to `bytes` (all the input when it ends first). Bytes
// taken past the document are given back to the buffer as far as its get area allows.
// Exceptions of the buffer pass unchanged.
void vDocumentGather(std::streambuf& buffer, std::string& bytes);

}  // namespace kal::definition::xml::details
