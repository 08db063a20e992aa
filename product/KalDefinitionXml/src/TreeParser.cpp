#include "TreeParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

#include "ByteSetScan.h"
#include "MessageText.h"
#include "XmlChar.h"
#include "kal/definition/xml/Base64.h"

namespace kal::definition::xml::details {

namespace {

using definition::details::ItemAccess;
using definition::details::NodeAccess;

constexpr int kFormat = 4;  // after the four text fields

struct Attribute {
  std::string_view m_sName;
  int m_field;
  bool m_boBase64;
};

constexpr std::array<Attribute, 9> kAttributes{{{"key", 0, false},
                                                {"id", 1, false},
                                                {"name", 2, false},
                                                {"description", 3, false},
                                                {"key-base64", 0, true},
                                                {"id-base64", 1, true},
                                                {"name-base64", 2, true},
                                                {"description-base64", 3, true},
                                                {"format", kFormat, false}}};
static_assert(kAttributes[0].m_field == 0 && kAttributes[3].m_field == 3,
              "the plain text attributes come first, in field order, so a field names its own");

// The bytes that need a look of their own in an attribute value, besides controls and
// bytes above 0x7F: the delimiters and the two that start markup.
constexpr ByteSet kValueSpecials = byteSetMake("&<\"'");

// An attribute value takes at most this many bytes as written for each byte of its value:
// `&quot;` for '"'. Only references padded with zeros take more.
constexpr std::size_t kWrittenBytesPerByte = 6;

// Bytes that end a name token: white space, the ASCII that follows names in tags, and
// the controls XML allows nowhere.
constexpr std::array<bool, 256> kNameEndBytes = [] {
  std::array<bool, 256> end{};
  for (int c = 0; c < 0x20; ++c) {
    end[c] = true;
  }
  for (const char c : std::string_view(" =/><\"'?")) {
    end[static_cast<unsigned char>(c)] = true;
  }
  return end;
}();

// XML 1.0 (fifth edition) names: NameStartChar, and NameChar for the later characters.
constexpr bool boNameStartChar(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
constexpr bool boNameChar(char32_t c) {
  return boNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

}  // namespace

TreeParser::TreeParser(std::size_t offset, const ReadOptions& options, ParsePaths paths)
    : m_options(options),
      m_writtenBytesMax(options.m_textBytesMax > SIZE_MAX / kWrittenBytesPerByte
                            ? SIZE_MAX
                            : options.m_textBytesMax * kWrittenBytesPerByte),
      m_boCanonicalFirst(paths == ParsePaths::kCanonicalFirst),
      m_resume(offset) {}

bool TreeParser::boParse(std::string_view text, bool boFinal) {
  vTextSet(text, m_resume, boFinal);
  try {
    while (!(m_phase == Phase::kEpilog && m_skipping == Skipping::kNone && boAtEnd())) {
      vPieceRead();
      m_resume = offsetGet();
    }
  } catch (const MoreInputNeeded& wait) {
    m_runStart = wait.m_runStart;
    return false;
  }
  m_resume = offsetGet();
  return true;
}

// Reads one piece of markup, or one run of white space, in the current phase; or goes on
// with the comment or processing instruction the last call stopped inside.
void TreeParser::vPieceRead() {
  switch (m_skipping) {
    case Skipping::kComment:
      vCommentSkip();
      return;
    case Skipping::kInstruction:
      vInstructionBodySkip();
      return;
    case Skipping::kNone:
      break;
  }
  switch (m_phase) {
    case Phase::kProlog:
      if (!boMiscRead()) {
        vDocumentElementRead();
      }
      break;
    case Phase::kContent:
      vContentPieceRead();
      break;
    case Phase::kEpilog:
      if (!boMiscRead()) {
        vFail(
            "only comments, processing instructions and white space may follow the document "
            "element");
      }
      break;
  }
}

// Reads white space, a comment or a processing instruction; false when none is next.
bool TreeParser::boMiscRead() {
  const char* const pMarkup = m_p;
  if (boWhitespaceSkip()) {
    return true;
  }
  if (boSkip("<!--")) {
    vCommentSkip();
  } else if (boSkip("<?")) {
    vProcessingInstructionSkip();
  } else if (boAt("<!")) {
    vMarkupDeclarationRefuse(pMarkup);
  } else {
    return false;
  }
  return true;
}

void TreeParser::vDocumentElementRead() {
  const char* const pMarkup = m_p;
  if (boAtEnd()) {
    vFail("unexpected end of input: no document element");
  }
  if (!boSkip("<")) {
    vFail("text is not allowed outside the document element");
  }
  if (nameRead("a tag") != "definition") {
    vFailAt(pMarkup, "the document element must be 'definition'", ReadStatus::kNotThisFormat);
  }
  vNodeLimitsCheck(pMarkup);
  const bool boEmpty = boAttributesRead(true);
  ++m_nodes;
  vTextsResolve();
  vItemFill(m_tree.m_root.item());
  if (boEmpty) {
    m_phase = Phase::kEpilog;
  } else {
    m_open.push_back(&m_tree.m_root);
    m_phase = Phase::kContent;
  }
}

// Reads one piece of the document element's content, adding the node a start tag
// opens below the innermost open element.
void TreeParser::vContentPieceRead() {
  if (m_boCanonicalFirst && boCanonicalLineRead()) {
    return;
  }
  if (boWhitespaceSkip()) {
    return;
  }
  const char* const pMarkup = m_p;
  const bool boInRoot = m_open.size() == 1;
  if (boAtEnd()) {
    vFail(boInRoot ? "unexpected end of input: element 'definition' is not closed"
                   : "unexpected end of input: element 'node' is not closed");
  }
  if (*m_p == '&') {
    const char32_t c = referenceRead();
    if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      vFailAt(pMarkup, "text content is not allowed", ReadStatus::kNotThisFormat);
    }
    return;
  }
  if (*m_p != '<') {
    vFail("text content is not allowed", ReadStatus::kNotThisFormat);
  }
  ++m_p;
  if (boAtEnd()) {
    vFail("unexpected end of input in a tag");
  }
  if (boSkip("/")) {
    if (nameRead("an end tag") != (boInRoot ? "definition" : "node")) {
      vFailAt(pMarkup,
              boInRoot ? "expected the end tag of 'definition'" : "expected the end tag of 'node'");
    }
    boMarkupSpaceSkip();
    if (boAtEnd()) {
      vFail("unexpected end of input in an end tag");
    }
    if (!boSkip(">")) {
      vFail("expected '>' to close the end tag");
    }
    m_open.pop_back();
    if (m_open.empty()) {
      m_phase = Phase::kEpilog;
    }
  } else if (boSkip("!--")) {
    vCommentSkip();
  } else if (boSkip("?")) {
    vProcessingInstructionSkip();
  } else if (boAt('!')) {
    vMarkupDeclarationRefuse(pMarkup);
  } else {
    const std::string_view sName = nameRead("a tag");
    if (sName.empty()) {
      vFailAt(pMarkup, "expected an element name");
    }
    if (sName != "node") {
      vFailAt(pMarkup, "unknown element " + sQuoted(sName), ReadStatus::kNotThisFormat);
    }
    vNodeLimitsCheck(pMarkup);
    const bool boEmpty = boAttributesRead(false);
    Node& child = childAdd(*m_open.back(), pMarkup);
    ++m_nodes;
    m_tree.m_depth = std::max(m_tree.m_depth, m_open.size());
    if (!boEmpty) {
      m_open.push_back(&child);
    }
  }
}

// Refuses the element whose tag starts at `pTag` when it is a node too many or too deep:
// it would be at the depth m_open.size() (the document element at 0).
void TreeParser::vNodeLimitsCheck(const char* pTag) const {
  if (m_nodes == m_options.m_nodesMax) {
    vFailAt(pTag,
            "the document has more nodes than the limit of " + std::to_string(m_options.m_nodesMax),
            ReadStatus::kInputLimit);
  }
  if (m_open.size() > m_options.m_depthMax) {
    vFailAt(
        pTag,
        "the document nests deeper than the limit of " + sCounted(m_options.m_depthMax, "level"),
        ReadStatus::kInputLimit);
  }
}

// At the "<!" of markup that is not a comment.
void TreeParser::vMarkupDeclarationRefuse(const char* pMarkup) {
  m_p = pMarkup;
  if (boAt("<!D")) {
    vFailAt(pMarkup, "a document type declaration is not allowed", ReadStatus::kNotThisFormat);
  }
  if (boAt("<![")) {
    vFailAt(pMarkup, "CDATA sections are not allowed", ReadStatus::kNotThisFormat);
  }
  if (boCutInside("<!--")) {
    vFail("unexpected end of input in markup");
  }
  vFailAt(pMarkup, "malformed markup after '<!'");
}

// After "<!--", or where the last call stopped inside the comment: moves past its end.
void TreeParser::vCommentSkip() {
  m_skipping = Skipping::kComment;
  for (;;) {
    vCharsSkipTo('-', "a comment");
    const char* const pDashes = m_p;
    m_resume = offsetGet();  // a "--" cut off is read again whole
    ++m_p;
    if (boSkip("-")) {
      if (!boSkip(">")) {
        if (boCutInside(">")) {
          vFail("unexpected end of input in a comment");
        }
        vFailAt(pDashes, "'--' is not allowed inside a comment");
      }
      m_skipping = Skipping::kNone;
      return;
    }
  }
}

// Moves past the name characters from `p` on (the first a name start when `boStart`);
// returns where they end. Waits for a multi-byte character cut off at the end. The name
// is held to the text limit.
const char* TreeParser::pNameCharsSkip(const char* p, bool boStart) {
  const char* const pName = p;
  for (;;) {
    vNameLimitCheck(pName, p);
    if (p == m_pEnd) {
      if (!m_boFinal) {
        throw MoreInputNeeded();
      }
      return p;
    }
    const char* pNext = p;
    if (static_cast<unsigned char>(*p) >= 0x80 && !m_boFinal && m_pEnd - p < 4) {
      throw MoreInputNeeded();
    }
    const char32_t c = charDecode(pNext, m_pEnd);
    if (!(boStart ? boNameStartChar(c) : boNameChar(c))) {
      return p;
    }
    p = pNext;
    boStart = false;
  }
}

// After "<?": moves past the processing instruction's end.
void TreeParser::vProcessingInstructionSkip() {
  const char* const pTarget = m_p;
  m_p = pNameCharsSkip(m_p, true);
  if (boAtEnd()) {
    vFail("unexpected end of input in a processing instruction");
  }
  if (m_p == pTarget) {
    vFail("expected a name as the processing instruction's target");
  }
  const std::string_view sTarget(pTarget, static_cast<std::size_t>(m_p - pTarget));
  if (sTarget == "xml") {
    vFailAt(pTarget - 2, "misplaced or malformed XML declaration");
  }
  if (sTarget.size() == 3 && (sTarget[0] | 0x20) == 'x' && (sTarget[1] | 0x20) == 'm' &&
      (sTarget[2] | 0x20) == 'l') {
    vFailAt(pTarget, "the processing instruction target " + sQuoted(sTarget) + " is reserved");
  }
  if (boSkip("?>")) {
    return;
  }
  if (!boWhitespaceSkip()) {
    vFail(boCutInside("?>")
              ? "unexpected end of input in a processing instruction"
              : "expected white space or '?>' after the processing instruction's target");
  }
  vInstructionBodySkip();
}

// After the processing instruction's target and the white space after it, or where the
// last call stopped inside it: moves past its end.
void TreeParser::vInstructionBodySkip() {
  m_skipping = Skipping::kInstruction;
  for (;;) {
    vCharsSkipTo('?', "a processing instruction");
    m_resume = offsetGet();  // a "?>" cut off is read again whole
    ++m_p;
    if (boSkip(">")) {
      m_skipping = Skipping::kNone;
      return;
    }
  }
}

// Moves over XML characters up to the next `stop`, without passing it. The characters
// passed are read for good: at the end of a text that is not final, the next call goes
// on from where this one stopped, so a long comment or instruction is not held whole.
void TreeParser::vCharsSkipTo(char stop, const char* sWhere) {
  while (m_p != m_pEnd) {
    const unsigned char c = byteGet();
    if (c == static_cast<unsigned char>(stop)) {
      return;
    }
    if ((c >= 0x20 && c < 0x80) || c == '\t' || c == '\n' || c == '\r') {
      ++m_p;
    } else {
      if (c >= 0x80 && !m_boFinal && m_pEnd - m_p < 4) {
        break;  // the character may be cut off: it is read again whole
      }
      vMultiByteCharSkip();
    }
  }
  if (!m_boFinal) {
    m_resume = offsetGet();
    throw MoreInputNeeded();
  }
  vFail(std::string("unexpected end of input in ") + sWhere);
}

// Moves past the multi-byte character at the cursor, or refuses what is there.
void TreeParser::vMultiByteCharSkip() {
  if (byteGet() < 0x80) {
    vControlRefuse();
  }
  vBytesAwait(4);
  const std::size_t length = multiByteCharLength(m_p, m_pEnd);
  if (length == 0) {
    vFail("malformed UTF-8, or a character XML does not allow");
  }
  m_p += length;
}

// Reads the name at the cursor, held to the text limit, inside `sWhere` (an end of the
// input there is one inside the markup).
std::string_view TreeParser::nameRead(const char* sWhere) {
  const char* const pName = m_p;
  while (m_p != m_pEnd && !kNameEndBytes[byteGet()]) {
    ++m_p;
  }
  vNameLimitCheck(pName, m_p);
  if (boAtEnd()) {
    vFail(std::string("unexpected end of input in ") + sWhere);
  }
  if (boForbiddenControl(*m_p)) {
    vControlRefuse();
  }
  return {pName, static_cast<std::size_t>(m_p - pName)};
}

// Refuses a name from `pName` that has reached `p` past what the text limit allows.
void TreeParser::vNameLimitCheck(const char* pName, const char* p) const {
  const std::size_t limit = markupBytesAllowed(m_options.m_textBytesMax);
  if (static_cast<std::size_t>(p - pName) > limit) [[unlikely]] {
    vFailAt(pName + limit, "a name is longer than the limit of " + sCounted(limit, "byte"),
            ReadStatus::kInputLimit);
  }
}

// Reads a start tag's attributes and its end; true when the element is empty.
bool TreeParser::boAttributesRead(bool boDocumentElement) {
  m_present.fill(false);
  m_base64Fields = 0;
  unsigned seen = 0;
  for (;;) {
    const bool boSpace = boMarkupSpaceSkip();
    if (boAtEnd()) {
      vFail("unexpected end of input in a start tag");
    }
    if (boSkip(">")) {
      return false;
    }
    if (boSkip("/")) {
      if (!boSkip(">")) {
        vFail(boCutInside(">") ? "unexpected end of input in a start tag"
                               : "expected '>' after '/' in a start tag");
      }
      return true;
    }
    if (!boSpace) {
      vFail("expected white space before an attribute");
    }
    const char* const pName = m_p;
    const std::string_view sName = nameRead("a start tag");
    const Attribute* pAttribute = nullptr;
    for (const Attribute& attribute : kAttributes) {
      if (attribute.m_sName == sName) {
        const bool boAllowed =
            boDocumentElement ? attribute.m_field != kKey : attribute.m_field != kFormat;
        pAttribute = boAllowed ? &attribute : nullptr;
        break;
      }
    }
    if (pAttribute == nullptr) {
      if (sName.empty()) {
        vFailAt(pName, "expected an attribute name");
      }
      vFailAt(pName, "unknown attribute " + sQuoted(sName), ReadStatus::kNotThisFormat);
    }
    const unsigned bit = 1u << (pAttribute - kAttributes.data());
    if ((seen & bit) != 0) {
      vFailAt(pName, "duplicate attribute " + sQuoted(sName));
    }
    seen |= bit;
    boMarkupSpaceSkip();
    if (!boSkip("=")) {
      vFail(boCutInside("=") ? "unexpected end of input in a start tag"
                             : "expected '=' after the attribute name");
    }
    boMarkupSpaceSkip();
    if (!(boAt('"') || boAt('\''))) {
      vFail(boCutInside("\"") ? "unexpected end of input in a start tag"
                              : "expected a quoted attribute value");
    }
    const char quote = *m_p++;
    const char* const pValue = m_p;
    if (pAttribute->m_field == kFormat) {
      vValueRead(quote, m_format);
      if (m_format != "1") {
        vFailAt(pValue, "unsupported format " + sQuoted(m_format), ReadStatus::kNotThisFormat);
      }
      continue;
    }
    const int field = pAttribute->m_field;
    if (m_present[field]) {
      vFailAt(pName, sQuoted(kAttributes[field].m_sName) + " is given both plainly and as base64",
              ReadStatus::kNotThisFormat);
    }
    m_present[field] = true;
    if (pAttribute->m_boBase64) {
      m_base64Fields |= 1u << field;
    }
    vValueRead(quote, m_values[field]);
    m_texts[field] = m_values[field];
    m_pValues[field] = pValue;
  }
}

// Refuses a value that has grown past the limit with the piece of it at `pPiece`.
void TreeParser::vValueLimitRefuse(const char* pPiece) const {
  vFailAt(pPiece,
          "an attribute value is longer than the limit of " +
              sCounted(m_options.m_textBytesMax, "byte"),
          ReadStatus::kInputLimit);
}

// Reads an attribute value after its opening `quote`, decoding references and
// normalising literal white space, into `out`. A value past the limit is refused as soon
// as that much of it has come; so is one whose references make it too long as written.
void TreeParser::vValueRead(char quote, std::string& out) {
  // Appends the bytes [pRun, p), which stand for themselves.
  const auto vRunAppend = [this, &out](const char* pRun, const char* p) {
    out.append(pRun, p);
    if (out.size() > m_options.m_textBytesMax) [[unlikely]] {
      vValueLimitRefuse(p - (out.size() - m_options.m_textBytesMax));
    }
  };
  out.clear();
  const char* const pValue = m_p;
  const char* p = m_p;
  const char* pRun = p;
  for (;;) {
    p = byteSetFind<kValueSpecials>(p, m_pEnd);
    if (p != m_pEnd && static_cast<unsigned char>(*p) >= 0x80) {
      if (!m_boFinal && m_pEnd - p < 4) {
        vRunAppend(pRun, p);
        throw MoreInputNeeded();
      }
      const std::size_t length = multiByteCharLength(p, m_pEnd);
      if (length != 0) {
        p += length;
        continue;
      }
    }
    vRunAppend(pRun, p);
    m_p = p;
    if (boAtEnd()) {
      vFail("unexpected end of input in an attribute value");
    }
    const char c = *m_p;
    if (c == quote) {
      ++m_p;
      return;
    }
    const char* const pPiece = m_p;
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
        ++m_valueLineEnds;
        break;
      case '\n':
        ++m_valueLineEnds;
        [[fallthrough]];
      case '\t':
        ++m_p;
        out.push_back(' ');
        break;
      default:
        vMultiByteCharSkip();  // refuses the control character or the malformed bytes
    }
    if (out.size() > m_options.m_textBytesMax ||
        static_cast<std::size_t>(m_p - pValue) > m_writtenBytesMax) [[unlikely]] {
      vValueLimitRefuse(pPiece);
    }
    p = m_p;
    pRun = p;
  }
}

// Reads the reference at '&' and returns the character it stands for.
char32_t TreeParser::referenceRead() {
  const char* const pStart = m_p++;
  if (boSkip("#")) {
    const bool boHex = boSkip("x");
    const char* const pDigits = m_p;
    char32_t value = 0;
    for (;; ++m_p) {
      if (m_p == m_pEnd) {
        if (m_boFinal) {
          vFail("unexpected end of input in a reference");
        }
        // Leading zeros mean nothing, however many there are.
        throw value == 0 && m_p != pDigits
            ? MoreInputNeeded{static_cast<std::size_t>(pDigits - m_pBegin)}
            : MoreInputNeeded();
      }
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
      value = value * (boHex ? 16 : 10) + digit;
      if (value > 0x10FFFF) {
        vFailAt(pStart, "reference to a character XML does not allow");
      }
    }
    if (m_p == pDigits || !boSkip(";")) {
      vFailAt(pStart, "malformed character reference");
    }
    if (!boXmlChar(value)) {
      vFailAt(pStart, "reference to a character XML does not allow");
    }
    return value;
  }
  // The predefined entities, told apart by their first letter.
  if (m_p == m_pEnd) {
    boAtEnd();  // waits for more unless the text is final
  } else {
    switch (*m_p) {
      case 'l':
        if (boSkip("lt;")) {
          return '<';
        }
        break;
      case 'g':
        if (boSkip("gt;")) {
          return '>';
        }
        break;
      case 'a':
        if (boSkip("amp;")) {
          return '&';
        }
        if (boSkip("apos;")) {
          return '\'';
        }
        break;
      case 'q':
        if (boSkip("quot;")) {
          return '"';
        }
        break;
      default:
        break;
    }
  }
  const char* const pName = m_p;
  m_p = pNameCharsSkip(m_p, true);
  if (boAtEnd()) {
    vFail("unexpected end of input in a reference");
  }
  if (m_p != pName && boAt(';')) {
    vFailAt(pStart, "undefined entity " + sQuoted(std::string_view(
                                              pStart, static_cast<std::size_t>(m_p + 1 - pStart))));
  }
  vFailAt(pStart, "malformed reference");
}

// Turns the base64 values of the element just read into their texts.
void TreeParser::vTextsResolve() {
  if (m_base64Fields == 0) {
    return;
  }
  for (int field = 0; field < kFieldCount; ++field) {
    if ((m_base64Fields >> field & 1) != 0) {
      if (!boBase64Decode(m_values[field], m_decoded)) {
        vFailAt(
            m_pValues[field],
            "malformed base64 in " + sQuoted(std::string(kAttributes[field].m_sName) + "-base64"),
            ReadStatus::kNotThisFormat);
      }
      m_values[field].swap(m_decoded);
      m_texts[field] = m_values[field];
    }
  }
}

void TreeParser::vItemFill(Item& item) const {
  if (m_present[kId]) {
    ItemAccess::sId(item).assign(m_texts[kId]);
  }
  if (m_present[kName]) {
    ItemAccess::sName(item).assign(m_texts[kName]);
  }
  if (m_present[kDescription]) {
    ItemAccess::sDescription(item).assign(m_texts[kDescription]);
  }
}

// Adds the element just read below `parent`, under its key: the key attribute, or
// the identifier when there is none.
Node& TreeParser::childAdd(Node& parent, const char* pTag) {
  vTextsResolve();
  const std::string_view sKey =
      m_present[kKey] ? m_texts[kKey] : (m_present[kId] ? m_texts[kId] : std::string_view());
  Node::Children& children = NodeAccess::children(parent);
  const std::size_t count = children.size();
  const auto position = children.emplace_hint(children.end(), std::piecewise_construct,
                                              std::forward_as_tuple(sKey), std::forward_as_tuple());
  if (children.size() == count) {
    vFailAt(pTag, "duplicate key " + sQuoted(sKey), ReadStatus::kDuplicateKey);
  }
  vItemFill(position->second.item());
  return position->second;
}

}  // namespace kal::definition::xml::details
