/*
 * Turns raw input bytes into a tree, or into a refusal with its position. TextDecoder picks the
 * encoding from the byte-order mark and then checks the declaration against it; textGet, startGet
 * and sourceGet describe the final text only once bodyStartFind has run. treeParse then reads on
 * from the body start. A ParseError from either stage carries an offset into textGet(), which
 * vPositionSet maps back to the input.
 */
#include "DocumentParse.h"

#include <string>

#include "Declaration.h"
#include "InputPosition.h"
#include "MessageText.h"
#include "ParseError.h"
#include "Transcode.h"

namespace kal::definition::xml::details {

namespace {

// Decodes the input into UTF-8 as its byte-order mark and declaration say. The text is
// the input itself when that is UTF-8 already, and a transcoded copy otherwise.
class TextDecoder {
 public:
  explicit TextDecoder(std::string_view input) : m_input(input) {}

  // Returns where the text after the XML declaration starts.
  std::size_t bodyStartFind() {
    const ByteOrderMark mark = byteOrderMarkFind(m_input);
    m_start = byteOrderMarkLength(mark);
    const bool boUtf16 = mark == ByteOrderMark::kUtf16Le || mark == ByteOrderMark::kUtf16Be;
    if (boUtf16) {
      // Set before transcoding, because vUtf16Transcode reports a fault at the end of its output,
      // so textGet() must already return that partial text. The start is 0 since the two mark
      // bytes are left out of it.
      m_source = TextSource::kUtf16;
      m_start = 0;
      vUtf16Transcode(m_input.substr(2), mark == ByteOrderMark::kUtf16Be, m_transcoded);
    } else if (m_input.starts_with(std::string_view("\0<", 2)) ||
               m_input.starts_with(std::string_view("<\0", 2))) {
      throw ParseError("UTF-16 input needs a byte-order mark", 0);
    }
    const Declaration declaration = declarationRead(textGet(), m_start);
    const std::string_view sEncoding = declaration.m_sEncoding;
    // Needs sEncoding to point into the current textGet(), since the offset is a pointer
    // difference; refusals therefore come before the source switches to another text.
    const auto vRefuse = [this, &sEncoding](const std::string& sWhy) {
      throw ParseError("encoding " + sQuoted(sEncoding) + sWhy,
                       static_cast<std::size_t>(sEncoding.data() - textGet().data()));
    };
    if (sEncoding.empty()) {
      return declaration.m_end;
    }
    switch (mark) {
      case ByteOrderMark::kUtf16Le:
      case ByteOrderMark::kUtf16Be:
        if (!(boEncodingNamed(sEncoding, "UTF-16") ||
              boEncodingNamed(sEncoding,
                              mark == ByteOrderMark::kUtf16Le ? "UTF-16LE" : "UTF-16BE"))) {
          vRefuse(" does not match the UTF-16 byte-order mark");
        }
        break;
      case ByteOrderMark::kUtf8:
        if (!boEncodingNamed(sEncoding, "UTF-8")) {
          vRefuse(" does not match the UTF-8 byte-order mark");
        }
        break;
      case ByteOrderMark::kNone:
        if (boEncodingNamed(sEncoding, "ISO-8859-1")) {
          // The declaration is copied byte for byte, so its m_end stays a valid offset in the
          // transcoded text, even though later bytes such as 0xE9 grow to two.
          std::string text(m_input.substr(0, declaration.m_end));
          vLatin1Transcode(m_input.substr(declaration.m_end), text);
          m_transcoded = std::move(text);
          m_source = TextSource::kLatin1;
        } else if (boEncodingNamed(sEncoding, "US-ASCII")) {
          // Scans only from the declaration's end. The input itself stays the parsed text, so this
          // index is also the offset to report.
          const std::size_t nonAscii = asciiEndFind(declaration.m_end);
          if (nonAscii != m_input.size()) {
            throw ParseError("a byte above 0x7F in a document declared as US-ASCII", nonAscii);
          }
        } else if (boEncodingNamed(sEncoding, "UTF-16") || boEncodingNamed(sEncoding, "UTF-16LE") ||
                   boEncodingNamed(sEncoding, "UTF-16BE")) {
          vRefuse(" needs a byte-order mark");
        } else if (!boEncodingNamed(sEncoding, "UTF-8")) {
          vRefuse(" is not supported (UTF-8, UTF-16, ISO-8859-1 and US-ASCII are)");
        }
        break;
    }
    return declaration.m_end;
  }

  std::string_view textGet() const {
    return m_source == TextSource::kInput ? m_input : std::string_view(m_transcoded);
  }
  std::size_t startGet() const { return m_start; }
  TextSource sourceGet() const { return m_source; }

 private:
  std::size_t asciiEndFind(std::size_t from) const {
    for (std::size_t i = from; i < m_input.size(); ++i) {
      if (static_cast<unsigned char>(m_input[i]) >= 0x80) {
        return i;
      }
    }
    return m_input.size();
  }

  std::string_view m_input;
  std::string m_transcoded;
  std::size_t m_start = 0;
  TextSource m_source = TextSource::kInput;
};

}  // namespace

std::optional<ParsedTree> documentParse(std::string_view input, ReadResult& result) {
  // Lives outside the try so that the handler can still ask it for the text the error's offset
  // refers to.
  TextDecoder decoder(input);
  try {
    const std::size_t bodyStart = decoder.bodyStartFind();
    std::optional<ParsedTree> tree(treeParse(decoder.textGet(), bodyStart));
    result = ReadResult();
    return tree;
  } catch (const ParseError& error) {
    vPositionSet(decoder.textGet(), decoder.startGet(), error.offsetGet(), decoder.sourceGet(),
                 result);
    result.m_sMessage = error.sMessageGet();
    return std::nullopt;
  }
}

}  // namespace kal::definition::xml::details
