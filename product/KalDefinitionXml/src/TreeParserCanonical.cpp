// The parser's fast path for the canonical form the writer gives (DocumentWriter.h): a
// line of content is a line feed, two spaces a level (up to 32 levels) and either
// `<node key="…" id="…" name="…" description="…">` (`/>` for a leaf; no key when it is the
// identifier) or `</node>`. Such a line is recognised by its fixed pieces, a compare
// each, and its plain values are copied whole once their end is found.
//
// Anything else, where it differs, and a text that ends before the line does, give
// false with nothing changed: the general path then reads the same bytes again from the
// line's start, so the results and the errors are the general path's by construction.
// A value that is not plain (a reference, white space to normalise, a character to
// refuse, or one past the text limit) is read by the general path's own value reader
// in place, which raises exactly what the general path would raise there.
#include <algorithm>
#include <cstring>

#include "ByteSetScan.h"
#include "InputPosition.h"
#include "TreeParser.h"
#include "XmlChar.h"

namespace kal::definition::xml::details {

namespace {

constexpr std::size_t kIndentLevels = 32;

// The bytes after which a value of the canonical form needs a look of its own.
constexpr ByteSet kValueLookBytes = byteSetMake("&<\"'");

// Moves `p` past `literal` when the text at `p` is it.
bool boLiteralSkip(const char*& p, const char* pEnd, std::string_view literal) {
  if (static_cast<std::size_t>(pEnd - p) < literal.size() ||
      std::memcmp(p, literal.data(), literal.size()) != 0) {
    return false;
  }
  p += literal.size();
  return true;
}

}  // namespace

bool TreeParser::boCanonicalLineRead() {
  const char* p = m_p;
  if (p == m_pEnd || *p != '\n') {
    return false;
  }
  const char* const pSpaces = ++p;
  while (p != m_pEnd && *p == ' ') {
    ++p;
  }
  const auto indent = static_cast<std::size_t>(p - pSpaces);
  const std::size_t depth = m_open.size();  // of a child's start tag
  const char* const pLine = m_p;
  if (indent == 2 * std::min(depth, kIndentLevels)) {
    m_valueLineEnds = 0;
    if (boCanonicalStartTagRead(p)) {
      vCanonicalLineCount(pLine);
      return true;
    }
    m_p = pLine;  // a value read by the general path moved it
    return false;
  }
  if (depth > 1 && indent == 2 * std::min(depth - 1, kIndentLevels) &&
      boLiteralSkip(p, m_pEnd, "</node>")) {
    m_p = p;
    m_open.pop_back();
    m_valueLineEnds = 0;
    vCanonicalLineCount(pLine);
    return true;
  }
  return false;
}

// Counts the line ends of the line just read from `pLine` (its LF) to the cursor, so that
// the reader need not look for them again: the LF, and those the general path's value
// reader met in the line's values (nothing else there can hold one). The stretch counted
// grows line by line, and over whatever the general path read between two lines. A
// stretch starts at an LF whose byte before is in the text and no CR (else the LF may end
// no line of its own).
void TreeParser::vCanonicalLineCount(const char* pLine) {
  const auto at = static_cast<std::size_t>(pLine - m_pBegin);
  const std::size_t rest = m_valueLineEnds;
  if (m_counted.m_from == m_counted.m_to) {
    if (at == 0 || pLine[-1] == '\r') {
      return;
    }
    m_counted = {at, offsetGet(), 1 + rest};
    return;
  }
  // The text between two lines starts after the '>' of the first; the LF is counted with
  // it, as a CR before it may make the pair one line end.
  m_counted.m_lines +=
      rest +
      (at == m_counted.m_to ? 1 : lineEndsCount(m_pBegin + m_counted.m_to, pLine + 1, false));
  m_counted.m_to = offsetGet();
}

// At the '<' of a line's start tag.
bool TreeParser::boCanonicalStartTagRead(const char* p) {
  const char* const pMarkup = p;
  if (!boLiteralSkip(p, m_pEnd, "<node ")) {
    return false;
  }
  vNodeLimitsCheck(pMarkup);
  m_present.fill(false);
  m_base64Fields = 0;
  if (boLiteralSkip(p, m_pEnd, "key=\"")) {
    vCanonicalValueRead(p, kKey);
    if (!boLiteralSkip(p, m_pEnd, " id=\"")) {
      return false;
    }
  } else if (!boLiteralSkip(p, m_pEnd, "id=\"")) {
    return false;
  }
  vCanonicalValueRead(p, kId);
  if (!boLiteralSkip(p, m_pEnd, " name=\"")) {
    return false;
  }
  vCanonicalValueRead(p, kName);
  if (!boLiteralSkip(p, m_pEnd, " description=\"")) {
    return false;
  }
  vCanonicalValueRead(p, kDescription);
  bool boEmpty = true;
  if (!boLiteralSkip(p, m_pEnd, "/>")) {
    if (!boLiteralSkip(p, m_pEnd, ">")) {
      return false;
    }
    boEmpty = false;
  }
  m_p = p;
  Node& child = childAdd(*m_open.back(), pMarkup);
  ++m_nodes;
  m_tree.m_depth = std::max(m_tree.m_depth, m_open.size());
  if (!boEmpty) {
    m_open.push_back(&child);
  }
  return true;
}

// Reads the value of `field` that starts at `p`, just after its opening quote, and moves
// `p` past its closing quote.
void TreeParser::vCanonicalValueRead(const char*& p, int field) {
  m_present[field] = true;
  m_pValues[field] = p;
  const char* pEnd = p;
  for (;;) {
    pEnd = byteSetFind<kValueLookBytes>(pEnd, m_pEnd);
    if (pEnd == m_pEnd || static_cast<unsigned char>(*pEnd) < 0x80 || m_pEnd - pEnd < 4) {
      break;
    }
    const std::size_t length = multiByteCharLength(pEnd, m_pEnd);
    if (length == 0) {
      break;
    }
    pEnd += length;
  }
  if (pEnd != m_pEnd && *pEnd == '"' &&
      static_cast<std::size_t>(pEnd - p) <= m_options.m_textBytesMax) {
    m_texts[field] = {p, static_cast<std::size_t>(pEnd - p)};  // copied once, into the item
    p = pEnd + 1;
    return;
  }
  m_p = p;
  vValueRead('"', m_values[field]);
  m_texts[field] = m_values[field];
  p = m_p;
}

}  // namespace kal::definition::xml::details
