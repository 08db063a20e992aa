/*
 * Parses the XML declaration in one forward pass over a cursor and returns the encoding name and
 * the offset where the body starts. The free function builds a reader per call, so after a wait
 * for more input the parse starts over from the same offset. The reader asks for version, encoding
 * and standalone in turn; the shared cursor position carries the progress, and a missing optional
 * value puts it back for the next request.
 */
#include "Declaration.h"

#include <algorithm>
#include <string>

#include "MessageText.h"
#include "TextCursor.h"

namespace kal::definition::xml::details {

namespace {

// Explicit ranges keep the test independent of the locale and defined for negative char values.
bool boAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
bool boAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class DeclarationReader : private TextCursor {
 public:
  DeclarationReader(std::string_view text, std::size_t offset, bool boFinal,
                    std::size_t valueBytesMax)
      : TextCursor(text, offset, boFinal), m_valueBytesMax(valueBytesMax) {}

  Declaration declarationRead() {
    Declaration declaration;
    const char* const pStart = m_p;
    // White space must follow, so a target such as "<?xml-stylesheet" is left for the body: the
    // end is then the starting offset, although the cursor has moved.
    if (!boSkip("<?xml") || boAtEnd() || !boWhitespace(*m_p)) {
      declaration.m_end = static_cast<std::size_t>(pStart - m_pBegin);
      return declaration;
    }
    const std::string_view sVersion = valueRead("version", true);
    // The size test comes first so that begin() + 2 stays in range: "1.0" and "1.10" pass, "1."
    // and "2.0" do not.
    if (!(sVersion.size() >= 3 && sVersion.substr(0, 2) == "1." &&
          std::all_of(sVersion.begin() + 2, sVersion.end(), boAsciiDigit))) {
      vFailAt(sVersion.data(), "unsupported XML version " + sQuoted(sVersion));
    }
    const std::string_view sEncoding = valueRead("encoding", false);
    // A null data() means absent; front() has a character to read because valueRead refuses an
    // empty value.
    if (sEncoding.data() != nullptr &&
        !(boAsciiLetter(sEncoding.front()) &&
          std::all_of(sEncoding.begin(), sEncoding.end(), [](char c) {
            return boAsciiLetter(c) || boAsciiDigit(c) || c == '.' || c == '_' || c == '-';
          }))) {
      vFailAt(sEncoding.data(), "malformed encoding name in the XML declaration");
    }
    if (sEncoding.data() != nullptr) {
      declaration.m_sEncoding = sEncoding;
      // Counted from the start of the text, not from the declaration: 30 for <?xml version="1.0"
      // encoding="UTF-8"?> at offset 0, 33 after a three-byte mark.
      declaration.m_encodingOffset = static_cast<std::size_t>(sEncoding.data() - m_pBegin);
    }
    const std::string_view sStandalone = valueRead("standalone", false);
    if (sStandalone.data() != nullptr && sStandalone != "yes" && sStandalone != "no") {
      vFailAt(sStandalone.data(), "standalone must be 'yes' or 'no' in the XML declaration");
    }
    boSpaceSkip();
    if (!boSkip("?>")) {
      vFail(boCutInside("?>") ? "unexpected end of input in the XML declaration"
                              : "malformed XML declaration");
    }
    declaration.m_end = offsetGet();
    return declaration;
  }

 private:
  // Moves past white space; an end of the input there is one inside the declaration.
  bool boSpaceSkip() {
    const bool boSpace = boMarkupSpaceSkip();
    if (boAtEnd()) {
      vFail("unexpected end of input in the XML declaration");
    }
    return boSpace;
  }

  // Reads ` name="value"` and returns the value; a null view when the declaration does
  // not continue with `name` and it is optional.
  std::string_view valueRead(std::string_view sName, bool boRequired) {
    const char* const pStart = m_p;
    if (!(boSpaceSkip() && boSkip(sName))) {
      if (boCutInside(sName)) {
        vFail("unexpected end of input in the XML declaration");
      }
      if (boRequired) {
        vFail("the XML declaration needs '" + std::string(sName) + "' here");
      }
      // Gives back the white space too, since the next valueRead needs it before its own name.
      m_p = pStart;
      return {};
    }
    boSpaceSkip();
    if (!boSkip("=")) {
      vFail("expected '=' in the XML declaration");
    }
    boSpaceSkip();
    if (!(boAt('"') || boAt('\''))) {
      vFail("expected a quoted value in the XML declaration");
    }
    const char quote = *m_p++;
    const char* const pValue = m_p;
    // Stopping at '<' or '>' keeps a missing quote from swallowing the markup that follows.
    while (m_p != m_pEnd && *m_p != quote && *m_p != '<' && *m_p != '>') {
      ++m_p;
    }
    // Tested before the end of input, so an overlong value is refused without waiting for its
    // quote. With a limit of 10, ten bytes pass and an eleventh fails.
    if (static_cast<std::size_t>(m_p - pValue) > m_valueBytesMax) {
      vFailAt(pValue + m_valueBytesMax,
              "a value in the XML declaration is longer than the limit of " +
                  sCounted(m_valueBytesMax, "byte"),
              ReadStatus::kInputLimit);
    }
    if (boAtEnd()) {
      vFail("unexpected end of input in the XML declaration");
    }
    if (!boSkip(std::string_view(&quote, 1))) {
      vFailAt(pValue - 1, "unterminated value in the XML declaration");
    }
    const std::string_view sValue(pValue, static_cast<std::size_t>(m_p - 1 - pValue));
    if (sValue.empty()) {
      vFailAt(pValue, "empty '" + std::string(sName) + "' in the XML declaration");
    }
    return sValue;
  }

  std::size_t m_valueBytesMax;
};

}  // namespace

Declaration declarationRead(std::string_view text, std::size_t offset, bool boFinal,
                            std::size_t valueBytesMax) {
  return DeclarationReader(text, offset, boFinal, valueBytesMax).declarationRead();
}

bool boEncodingNamed(std::string_view sDeclared, std::string_view sEncoding) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // The four-iterator form compares lengths too: "utf-8" matches "UTF-8", but "UTF-1" does not
  // match "UTF-16".
  return std::equal(sDeclared.begin(), sDeclared.end(), sEncoding.begin(), sEncoding.end(),
                    [&lower](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace kal::definition::xml::details
