/*
 * Settles the encoding in a fixed order: with no declared name the mark alone decides, then a mark
 * limits which names pass, and a document without a mark goes by its name. A refusal is raised as
 * ParseError at the declaration's offset, so a returned value means mark and name agree. The
 * result kUtf16 does not carry the byte order, which has to come from the mark.
 */
#include "EncodingChoice.h"

#include <string>

#include "Declaration.h"
#include "MessageText.h"
#include "ParseError.h"

namespace kal::definition::xml::details {

TextEncoding encodingChoose(ByteOrderMark mark, std::string_view sDeclared,
                            std::size_t declaredAt) {
  const bool boUtf16 = mark == ByteOrderMark::kUtf16Le || mark == ByteOrderMark::kUtf16Be;
  const auto vRefuse = [&](const char* sWhy) {
    throw ParseError("encoding " + sQuoted(sDeclared) + sWhy, declaredAt,
                     ReadStatus::kUnsupportedEncoding);
  };
  if (sDeclared.empty()) {
    return boUtf16 ? TextEncoding::kUtf16 : TextEncoding::kUtf8;
  }
  const bool boUtf16Named = boEncodingNamed(sDeclared, "UTF-16") ||
                            boEncodingNamed(sDeclared, "UTF-16LE") ||
                            boEncodingNamed(sDeclared, "UTF-16BE");
  switch (mark) {
    case ByteOrderMark::kUtf16Le:
    case ByteOrderMark::kUtf16Be:
      // After the little-endian mark, UTF-16 and UTF-16LE pass and UTF-16BE is refused.
      if (!(boEncodingNamed(sDeclared, "UTF-16") ||
            boEncodingNamed(sDeclared,
                            mark == ByteOrderMark::kUtf16Le ? "UTF-16LE" : "UTF-16BE"))) {
        vRefuse(" does not match the UTF-16 byte-order mark");
      }
      return TextEncoding::kUtf16;
    case ByteOrderMark::kUtf8:
      if (!boEncodingNamed(sDeclared, "UTF-8")) {
        vRefuse(" does not match the UTF-8 byte-order mark");
      }
      return TextEncoding::kUtf8;
    case ByteOrderMark::kNone:
      break;
  }
  if (boEncodingNamed(sDeclared, "ISO-8859-1")) {
    return TextEncoding::kLatin1;
  }
  if (boEncodingNamed(sDeclared, "US-ASCII")) {
    return TextEncoding::kUsAscii;
  }
  // Only a document without a mark gets here, so even UTF-16LE, which names its byte order, is
  // refused.
  if (boUtf16Named) {
    vRefuse(" needs a byte-order mark");
  }
  if (!boEncodingNamed(sDeclared, "UTF-8")) {
    vRefuse(" is not supported (UTF-8, UTF-16, ISO-8859-1 and US-ASCII are)");
  }
  return TextEncoding::kUtf8;
}

}  // namespace kal::definition::xml::details
