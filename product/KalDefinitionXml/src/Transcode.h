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

struct Utf16Transcoded {
  std::size_t m_taken;   // the bytes transcoded
  const char* m_sFault;  // why it stopped before the end, or null
};

// Appends the UTF-8 of the code units of `bytes` to `out`, up to a lone surrogate. Unless
// `boFinal`, a unit or a surrogate pair cut off at the end is left for the next call;
// with it, an odd trailing byte is a fault.
Utf16Transcoded utf16Transcode(std::string_view bytes, bool boBigEndian, bool boFinal,
                               std::string& out);

}  // namespace kal::definition::xml::details
