#include "Transcode.h"

#include "XmlChar.h"

namespace kal::definition::xml::details {

ByteOrderMark byteOrderMarkFind(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    return ByteOrderMark::kUtf8;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    return ByteOrderMark::kUtf16Le;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    return ByteOrderMark::kUtf16Be;
  }
  return ByteOrderMark::kNone;
}

std::size_t byteOrderMarkLength(ByteOrderMark mark) {
  switch (mark) {
    case ByteOrderMark::kUtf8:
      return 3;
    case ByteOrderMark::kUtf16Le:
    case ByteOrderMark::kUtf16Be:
      return 2;
    case ByteOrderMark::kNone:
      break;
  }
  return 0;
}

void vLatin1Transcode(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() * 2);
  for (const char byte : bytes) {
    utf8Append(out, static_cast<unsigned char>(byte));
  }
}

Utf16Transcoded utf16Transcode(std::string_view bytes, bool boBigEndian, bool boFinal,
                               std::string& out) {
  out.reserve(out.size() + bytes.size() / 2 * 3);
  const auto unit = [&bytes, boBigEndian](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(boBigEndian ? first << 8 | second : second << 8 | first);
  };
  std::size_t i = 0;
  for (; i + 2 <= bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c < 0xDC00 && i + 4 > bytes.size() && !boFinal) {
        break;  // the low surrogate is still to come
      }
      if (c >= 0xDC00 || i + 4 > bytes.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF) {
        return {i, "unpaired UTF-16 surrogate"};
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    }
    utf8Append(out, c);
  }
  if (boFinal && i != bytes.size()) {
    return {i, "UTF-16 input ends in the middle of a code unit"};
  }
  return {i, nullptr};
}

}  // namespace kal::definition::xml::details
