/*
 * Walks the UTF-8 text from its start to the offset, advancing line, column and input offset
 * together by what each byte stood for in the input.
 */
#include "InputPosition.h"

#include <algorithm>

namespace kal::definition::xml::details {

void vPositionSet(std::string_view text, std::size_t start, std::size_t offset, TextSource source,
                  ReadResult& result) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t column = 1;
  std::size_t inputOffset = source == TextSource::kUtf16 ? 2 : start;
  for (std::size_t i = start; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool boLineEnd =
        byte == '\n' || (byte == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'));
    const bool boCharacterStart = (byte & 0xC0) != 0x80;
    if (boLineEnd) {
      ++line;
      column = 1;
    } else if (boCharacterStart && byte != '\r') {
      ++column;
    }
    switch (source) {
      case TextSource::kInput:
        ++inputOffset;
        break;
      case TextSource::kLatin1:
        inputOffset += boCharacterStart ? 1 : 0;
        break;
      case TextSource::kUtf16:
        // A UTF-8 lead byte of 0xF0 or more means a surrogate pair, four bytes in UTF-16; other
        // characters take two.
        inputOffset += boCharacterStart ? (byte >= 0xF0 ? 4 : 2) : 0;
        break;
    }
  }
  result.m_line = line;
  result.m_column = column;
  result.m_offset = inputOffset;
}

}  // namespace kal::definition::xml::details
