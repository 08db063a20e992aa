#include "Transcode.h"

#include <algorithm>

#include "XmlChar.h"
#include "kal/str/Utf16.h"
#include "kal/str/UtfConvert.h"
#include "kal/str/UtfError.h"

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
  // The units go through KalString's converter a slice at a time, assembled in a buffer
  // of the slice's size; a slice never ends between the two halves of a pair.
  constexpr std::size_t kSliceUnits = 4096;
  char16_t units[kSliceUnits];
  const auto unitAt = [bytes, boBigEndian](std::size_t offset) {
    const auto first = static_cast<unsigned char>(bytes[offset]);
    const auto second = static_cast<unsigned char>(bytes[offset + 1]);
    return static_cast<char16_t>(boBigEndian ? first << 8 | second : second << 8 | first);
  };
  std::size_t unitsLeft = bytes.size() / 2;
  // A high surrogate at the end waits for its low half, unless no more input comes.
  if (!boFinal && unitsLeft > 0 && str::boHighSurrogate(unitAt(2 * (unitsLeft - 1)))) {
    --unitsLeft;
  }
  out.reserve(out.size() + unitsLeft * 3);
  std::size_t taken = 0;
  while (unitsLeft > 0) {
    std::size_t count = std::min(unitsLeft, kSliceUnits);
    for (std::size_t i = 0; i < count; ++i) {
      units[i] = unitAt(taken + 2 * i);
    }
    if (count < unitsLeft && str::boHighSurrogate(units[count - 1])) {
      --count;  // the pair goes whole into the next slice
    }
    const std::u16string_view slice(units, count);
    const std::size_t start = out.size();
    out.resize(start + 3 * count);  // the most UTF-8 a unit makes
    try {
      out.resize(start + str::details::utfConvertInto(slice, out.data() + start, 3 * count));
    } catch (const str::UtfError& error) {
      // What comes before the unpaired surrogate is well-formed: it is kept.
      const std::size_t good = error.indexGet();
      out.resize(start +
                 str::details::utfConvertInto(slice.substr(0, good), out.data() + start, 3 * good));
      return {taken + 2 * good, "unpaired UTF-16 surrogate"};
    }
    taken += 2 * count;
    unitsLeft -= count;
  }
  if (boFinal && taken != bytes.size()) {
    return {taken, "UTF-16 input ends in the middle of a code unit"};
  }
  return {taken, nullptr};
}

}  // namespace kal::definition::xml::details
