#include "TreeParser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "MessageText.h"
#include "TextCursor.h"
#include "Utf8.h"
#include "kal/definition/xml/Base64.h"

namespace kal::definition::xml::details {

namespace {

using definition::details::NodeAccess;

enum Field { kKey, kId, kName, kDescription, kFieldCount, kFormat = kFieldCount };

struct Attribute {
  std::string_view m_sName;
  int m_field;
  bool m_boBase64;
};

constexpr std::array<Attribute, 9> kAttributes{{{"key", kKey, false},
                                                {"id", kId, false},
                                                {"name", kName, false},
                                                {"description", kDescription, false},
                                                {"key-base64", kKey, true},
                                                {"id-base64", kId, true},
                                                {"name-base64", kName, true},
                                                {"description-base64", kDescription, true},
                                                {"format", kFormat, false}}};
static_assert(kAttributes[kKey].m_field == kKey &&
                  kAttributes[kDescription].m_field == kDescription,
              "the plain text attributes come first, in field order, so a field names its own");

// Bytes an attribute value copies as they are: printable ASCII but the delimiters and
// the two that start markup.
constexpr std::array<bool, 256> kPlainValueBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) {
    plain[c] = c != '&' && c != '<' && c != '"' && c != '\'';
  }
  return plain;
}();

// The eight bytes at `p` as one word, the first byte in the lowest bits.
std::uint64_t wordLoad(const char* p) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
  } else {
    for (std::size_t i = 0; i < sizeof word; ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
  }
  return word;
}

// The high bit of each byte of `word` that needs a look of its own in an attribute
// value: a control, a byte above 0x7F, or one of & < " '. Bytes above the lowest one
// flagged may be flagged wrongly (borrows), so only that lowest one is to be trusted.
std::uint64_t valueSpecialMask(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const auto zeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v; };
  return (((word - kOnes * 0x20) | word | zeroByte(word ^ (kOnes * '&')) |
           zeroByte(word ^ (kOnes * '<')) | zeroByte(word ^ (kOnes * '"')) |
           zeroByte(word ^ (kOnes * '\''))) &
          kHighs);
}

// The first byte from `p` on that needs a look of its own in an attribute value, or
// `pEnd`; plain runs are skipped sixteen or eight bytes at a time.
const char* valueSpecialFind(const char* p, const char* pEnd) {
#if defined(__SSE2__)
  for (; pEnd - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed, so the bytes above 0x7F count as below 0x20 too.
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&'))),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\''))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
#endif
  for (; pEnd - p >= 8; p += 8) {
    const std::uint64_t mask = valueSpecialMask(wordLoad(p));
    if (mask != 0) {
      return p + std::countr_zero(mask) / 8;
    }
  }
  while (p != pEnd && kPlainValueBytes[static_cast<unsigned char>(*p)]) {
    ++p;
  }
  return p;
}

// Bytes that end a name token: white space and the ASCII that follows names in tags.
constexpr std::array<bool, 256> kNameEndBytes = [] {
  std::array<bool, 256> end{};
  for (const char c : std::string_view(" \t\n\r=/><\"'?")) {
    end[static_cast<unsigned char>(c)] = true;
  }
  return end;
}();

bool boAsciiNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}
bool boAsciiNameChar(char c) {
  return boAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

class TreeParser : private TextCursor {
 public:
  using TextCursor::TextCursor;

  ParsedTree treeParse() {
    ParsedTree tree;
    miscSkip();
    if (boAtEnd()) {
      vFail("unexpected end of input: no document element");
    }
    if (!boSkip("<")) {
      vFail("text is not allowed outside the document element");
    }
    if (nameRead() != "definition") {
      vFail("the document element must be 'definition'");
    }
    const bool boEmpty = attributesRead(true);
    textsResolve();
    itemFill(tree.m_root.item());
    if (!boEmpty) {
      tree.m_depth = contentRead(tree.m_root);
    }
    miscSkip();
    if (!boAtEnd()) {
      vFail(
          "only comments, processing instructions and white space may follow the document "
          "element");
    }
    return tree;
  }

 private:
  // Reads the content of the document element up to its end tag, adding the nodes it
  // holds below `root`; returns the number of levels of nodes.
  std::size_t contentRead(Node& root) {
    std::vector<Node*> open{&root};
    std::size_t depth = 0;
    while (!open.empty()) {
      boWhitespaceSkip();
      if (boAtEnd()) {
        vFail(open.size() == 1 ? "unexpected end of input: element 'definition' is not closed"
                               : "unexpected end of input: element 'node' is not closed");
      }
      const char* const pMarkup = m_p;
      if (*m_p == '&') {
        const char32_t c = referenceRead();
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
          vFailAt(pMarkup, "text content is not allowed");
        }
        continue;
      }
      if (*m_p++ != '<') {
        vFailAt(pMarkup, "text content is not allowed");
      }
      if (boAtEnd()) {
        vFail("unexpected end of input in a tag");
      }
      if (boSkip("/")) {
        if (nameRead() != (open.size() == 1 ? "definition" : "node")) {
          vFailAt(pMarkup, open.size() == 1 ? "expected the end tag of 'definition'"
                                            : "expected the end tag of 'node'");
        }
        boWhitespaceSkip();
        if (boAtEnd()) {
          vFail("unexpected end of input in an end tag");
        }
        if (!boSkip(">")) {
          vFail("expected '>' to close the end tag");
        }
        open.pop_back();
      } else if (boSkip("!--")) {
        commentSkip();
      } else if (boSkip("?")) {
        processingInstructionSkip();
      } else if (boAt('!')) {
        vMarkupDeclarationRefuse();
      } else {
        const std::string_view sName = nameRead();
        if (sName != "node") {
          vFailAt(pMarkup,
                  sName.empty() ? "expected an element name" : "unknown element " + sQuoted(sName));
        }
        const bool boEmpty = attributesRead(false);
        Node& child = childAdd(*open.back(), pMarkup);
        depth = std::max(depth, open.size());
        if (!boEmpty) {
          open.push_back(&child);
        }
      }
    }
    return depth;
  }

  // Moves over white space, comments and processing instructions.
  void miscSkip() {
    for (;;) {
      boWhitespaceSkip();
      if (boSkip("<!--")) {
        commentSkip();
      } else if (boSkip("<?")) {
        processingInstructionSkip();
      } else if (boAt("<!")) {
        ++m_p;
        vMarkupDeclarationRefuse();
      } else {
        return;
      }
    }
  }

  // At the '!' of "<!" that does not open a comment.
  [[noreturn]] void vMarkupDeclarationRefuse() {
    ++m_p;
    if (boAt('D')) {
      vFail("a document type declaration is not allowed");
    }
    if (boAt('[')) {
      vFail("CDATA sections are not allowed");
    }
    vFail("malformed markup after '<!'");
  }

  // After "<!--": moves past the comment's end.
  void commentSkip() {
    for (;;) {
      charsSkipTo('-', "a comment");
      ++m_p;
      if (boSkip("-")) {
        if (!boSkip(">")) {
          vFail("'--' is not allowed inside a comment");
        }
        return;
      }
    }
  }

  // After "<?": moves past the processing instruction's end.
  void processingInstructionSkip() {
    const char* const pTarget = m_p;
    if (!(m_p != m_pEnd && boAsciiNameStart(*m_p))) {
      vFail("expected an ASCII name as the processing instruction's target");
    }
    while (m_p != m_pEnd && boAsciiNameChar(*m_p)) {
      ++m_p;
    }
    const std::string_view sTarget(pTarget, static_cast<std::size_t>(m_p - pTarget));
    if (sTarget == "xml") {
      vFailAt(pTarget, "misplaced or malformed XML declaration");
    }
    if (sTarget.size() == 3 && (sTarget[0] | 0x20) == 'x' && (sTarget[1] | 0x20) == 'm' &&
        (sTarget[2] | 0x20) == 'l') {
      vFailAt(pTarget, "the processing instruction target " + sQuoted(sTarget) + " is reserved");
    }
    if (boSkip("?>")) {
      return;
    }
    if (!boWhitespaceSkip()) {
      vFail("expected an ASCII name as the processing instruction's target");
    }
    for (;;) {
      charsSkipTo('?', "a processing instruction");
      ++m_p;
      if (boSkip(">")) {
        return;
      }
    }
  }

  // Moves over XML characters up to the next `stop`, without passing it.
  void charsSkipTo(char stop, const char* sWhere) {
    while (m_p != m_pEnd) {
      const unsigned char c = byteGet();
      if (c == static_cast<unsigned char>(stop)) {
        return;
      }
      if ((c >= 0x20 && c < 0x80) || c == '\t' || c == '\n' || c == '\r') {
        ++m_p;
      } else {
        multiByteCharSkip();
      }
    }
    vFail(std::string("unexpected end of input in ") + sWhere);
  }

  // Moves past the multi-byte character at the cursor, or refuses what is there.
  void multiByteCharSkip() {
    const std::size_t length = byteGet() >= 0x80 ? multiByteCharLength(m_p, m_pEnd) : 0;
    if (length == 0) {
      vFail(byteGet() < 0x80
                ? "control character " + sQuoted(std::string_view(m_p, 1)) + " is not allowed"
                : "malformed UTF-8, or a character XML does not allow");
    }
    m_p += length;
  }

  std::string_view nameRead() {
    const char* const pName = m_p;
    while (m_p != m_pEnd && !kNameEndBytes[byteGet()]) {
      ++m_p;
    }
    return {pName, static_cast<std::size_t>(m_p - pName)};
  }

  // Reads a start tag's attributes and its end; true when the element is empty.
  bool attributesRead(bool boDocumentElement) {
    m_present.fill(false);
    unsigned seen = 0;
    for (;;) {
      const bool boSpace = boWhitespaceSkip();
      if (boAtEnd()) {
        vFail("unexpected end of input in a start tag");
      }
      if (boSkip(">")) {
        return false;
      }
      if (boSkip("/")) {
        if (!boSkip(">")) {
          vFail("expected '>' after '/' in a start tag");
        }
        return true;
      }
      if (!boSpace) {
        vFail("expected white space before an attribute");
      }
      const char* const pName = m_p;
      const std::string_view sName = nameRead();
      const Attribute* const pAttribute = pAttributeFind(sName, boDocumentElement);
      if (pAttribute == nullptr) {
        vFailAt(pName, sName.empty() ? "expected an attribute name"
                                     : "unknown attribute " + sQuoted(sName));
      }
      const unsigned bit = 1u << (pAttribute - kAttributes.data());
      if ((seen & bit) != 0) {
        vFailAt(pName, "duplicate attribute " + sQuoted(sName));
      }
      seen |= bit;
      boWhitespaceSkip();
      if (!boSkip("=")) {
        vFail("expected '=' after the attribute name");
      }
      boWhitespaceSkip();
      if (!(boAt('"') || boAt('\''))) {
        vFail("expected a quoted attribute value");
      }
      const char quote = *m_p++;
      const char* const pValue = m_p;
      if (pAttribute->m_field == kFormat) {
        valueRead(quote, m_format);
        if (m_format != "1") {
          vFailAt(pValue, "unsupported format " + sQuoted(m_format));
        }
        continue;
      }
      const int field = pAttribute->m_field;
      if (m_present[field]) {
        vFailAt(pName,
                sQuoted(kAttributes[field].m_sName) + " is given both plainly and as base64");
      }
      m_present[field] = true;
      m_base64[field] = pAttribute->m_boBase64;
      valueRead(quote, m_values[field]);
      m_pValues[field] = pValue;
    }
  }

  static const Attribute* pAttributeFind(std::string_view sName, bool boDocumentElement) {
    for (const Attribute& attribute : kAttributes) {
      if (attribute.m_sName == sName) {
        const bool boKey = attribute.m_field == kKey;
        const bool boFormat = attribute.m_field == kFormat;
        return (boDocumentElement ? !boKey : !boFormat) ? &attribute : nullptr;
      }
    }
    return nullptr;
  }

  // Reads an attribute value after its opening `quote`, decoding references and
  // normalising literal white space, into `out`.
  void valueRead(char quote, std::string& out) {
    out.clear();
    const char* p = m_p;
    const char* pRun = p;
    for (;;) {
      p = valueSpecialFind(p, m_pEnd);
      if (p != m_pEnd && static_cast<unsigned char>(*p) >= 0x80) {
        const std::size_t length = multiByteCharLength(p, m_pEnd);
        if (length != 0) {
          p += length;
          continue;
        }
      }
      out.append(pRun, p);
      m_p = p;
      if (boAtEnd()) {
        vFail("unexpected end of input in an attribute value");
      }
      const char c = *m_p;
      if (c == quote) {
        ++m_p;
        return;
      }
      switch (c) {
        case '&':
          utf8Append(out, referenceRead());
          break;
        case '"':
        case '\'':
          out.push_back(c);
          ++m_p;
          break;
        case '<':
          vFail("'<' is not allowed in an attribute value");
        case '\r':
          ++m_p;
          boSkip("\n");
          out.push_back(' ');
          break;
        case '\t':
        case '\n':
          ++m_p;
          out.push_back(' ');
          break;
        default:
          multiByteCharSkip();  // refuses the control character or the malformed bytes
      }
      p = m_p;
      pRun = p;
    }
  }

  // Reads the reference at '&' and returns the character it stands for.
  char32_t referenceRead() {
    const char* const pStart = m_p++;
    if (boSkip("#")) {
      const bool boHex = boSkip("x");
      const char* const pDigits = m_p;
      char32_t value = 0;
      for (; m_p != m_pEnd; ++m_p) {
        const char c = *m_p;
        char32_t digit = 16;
        if (c >= '0' && c <= '9') {
          digit = static_cast<char32_t>(c - '0');
        } else if (boHex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
          digit = static_cast<char32_t>((c | 0x20) - 'a' + 10);
        }
        if (digit == 16) {
          break;
        }
        value = std::min<char32_t>(value * (boHex ? 16 : 10) + digit, 0x110000);
      }
      if (m_p == pDigits || !boSkip(";")) {
        vFailAt(pStart, "malformed character reference");
      }
      if (!boXmlChar(value)) {
        vFailAt(pStart, "reference to a character XML does not allow");
      }
      return value;
    }
    constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{
        {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}}};
    for (const auto& [sEntity, c] : kEntities) {
      if (boSkip(sEntity)) {
        return static_cast<unsigned char>(c);
      }
    }
    const char* pName = m_p;
    while (m_p != m_pEnd && m_p - pName < 64 && boAsciiNameChar(*m_p)) {
      ++m_p;
    }
    if (m_p != pName && boAt(';')) {
      vFailAt(pStart,
              "undefined entity " +
                  sQuoted(std::string_view(pStart, static_cast<std::size_t>(m_p + 1 - pStart))));
    }
    vFailAt(pStart, "malformed reference");
  }

  // Turns the base64 values of the element just read into their texts.
  void textsResolve() {
    for (int field = 0; field < kFieldCount; ++field) {
      if (m_present[field] && m_base64[field]) {
        if (!boBase64Decode(m_values[field], m_decoded)) {
          vFailAt(m_pValues[field],
                  "malformed base64 in " +
                      sQuoted(std::string(kAttributes[field].m_sName) + "-base64"));
        }
        m_values[field].swap(m_decoded);
      }
    }
  }

  void itemFill(Item& item) const {
    if (m_present[kId]) {
      item.vIdSet(m_values[kId]);
    }
    if (m_present[kName]) {
      item.vNameSet(m_values[kName]);
    }
    if (m_present[kDescription]) {
      item.vDescriptionSet(m_values[kDescription]);
    }
  }

  // Adds the element just read below `parent`, under its key: the key attribute, or
  // the identifier when there is none.
  Node& childAdd(Node& parent, const char* pTag) {
    textsResolve();
    static const std::string sEmpty;
    const std::string& sKey =
        m_present[kKey] ? m_values[kKey] : (m_present[kId] ? m_values[kId] : sEmpty);
    Node::Children& children = NodeAccess::children(parent);
    const std::size_t count = children.size();
    const auto position = children.try_emplace(children.end(), sKey);
    if (children.size() == count) {
      vFailAt(pTag, "duplicate key " + sQuoted(sKey));
    }
    itemFill(position->second.item());
    return position->second;
  }

  // The element being read: each text field's value, whether it was given, and whether
  // as base64. Kept across elements so their buffers are reused.
  std::array<std::string, kFieldCount> m_values;
  std::array<bool, kFieldCount> m_present{};
  std::array<bool, kFieldCount> m_base64{};
  std::array<const char*, kFieldCount> m_pValues{};
  std::string m_decoded;
  std::string m_format;
};

}  // namespace

ParsedTree treeParse(std::string_view text, std::size_t offset) {
  return TreeParser(text, offset).treeParse();
}

}  // namespace kal::definition::xml::details
