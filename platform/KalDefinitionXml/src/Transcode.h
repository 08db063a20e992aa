// The input encodings besides UTF-8, turned into the UTF-8 text the parser reads.
#pragma once

#include <string>
#include <string_view>

namespace kal::definition::xml::details {

// The byte-order mark a document starts with, which fixes its encoding.
enum class ByteOrderMark { kNone, kUtf8, kUtf16Le, kUtf16Be };

ByteOrderMark byteOrderMarkFind(std::string_view bytes);
std::size_t byteOrderMarkLength(ByteOrderMark mark);

void vLatin1Transcode(std::string_view bytes, std::string& out);

// Raises ParseError at the end of `out` for an odd trailing byte or a lone surrogate.
void vUtf16Transcode(std::string_view bytes, bool boBigEndian, std::string& out);

}  // namespace kal::definition::xml::details
