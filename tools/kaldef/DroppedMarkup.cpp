#include "kaldef/DroppedMarkup.h"

#include <algorithm>

#include "kal/str/Utf8.h"

namespace kal::tools {

namespace {

bool boAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool boAsciiEqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// Whether `text` does not start with an XML declaration ("<?xml" and white space).
bool boDeclarationAbsent(std::string_view text) {
  return !text.starts_with("<?xml") || text.size() < 6 || !boAsciiSpace(text[5]);
}

// The encoding the declaration at the start of `text` names; empty when it names none.
std::string_view declaredEncoding(std::string_view text) {
  if (boDeclarationAbsent(text)) {
    return {};
  }
  const std::string_view declaration = text.substr(0, text.find("?>"));
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) {
    return {};
  }
  at = declaration.find_first_of("\"'", at);
  if (at == std::string_view::npos) {
    return {};
  }
  const std::size_t end = declaration.find(declaration[at], at + 1);
  return declaration.substr(at + 1, end == std::string_view::npos ? 0 : end - at - 1);
}

// UTF-16 after its byte-order mark, as UTF-8: positions count characters either way.
std::string sUtf16Decode(std::string_view bytes, bool boBigEndian) {
  std::string text;
  text.reserve(bytes.size());
  const auto unitAt = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return boBigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
      i += 2;
    }
    str::vUtf8Append(text, unit);
  }
  return text;
}

// ISO-8859-1 (or US-ASCII) as UTF-8: one character a byte.
std::string sLatin1Decode(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    str::vUtf8Append(text, static_cast<unsigned char>(byte));
  }
  return text;
}

// Line and column of `offset` in `text`: a line ends at LF, at CR, and at CR LF as one;
// columns count characters.
void vPositionFind(std::string_view text, std::size_t offset, DroppedMarkup& dropped) {
  dropped.m_line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) {
      ++dropped.m_line;
    }
    if (text[i] == '\r' || text[i] == '\n') {
      lineStart = i + 1;
    }
  }
  dropped.m_column = 1 + static_cast<std::size_t>(std::count_if(
                             text.begin() + static_cast<std::ptrdiff_t>(lineStart),
                             text.begin() + static_cast<std::ptrdiff_t>(offset), [](char c) {
                               return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                             }));
}

// The length of the piece of markup at the start of `rest` that ends with `sEnd`; all of
// `rest` when it does not end.
std::size_t markupLength(std::string_view rest, std::string_view sEnd) {
  const std::size_t end = rest.find(sEnd, 2);
  return end == std::string_view::npos ? rest.size() : end + sEnd.size();
}

DroppedMarkup textScan(std::string_view text) {
  DroppedMarkup dropped;
  std::size_t first = std::string_view::npos;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
    const std::string_view rest = text.substr(at);
    std::size_t length = 1;  // a tag: the next '<' starts the next piece of markup
    bool boDropped = false;
    if (rest.starts_with("<!--")) {
      ++dropped.m_comments;
      boDropped = true;
      length = markupLength(rest, "-->");
    } else if (rest.starts_with("<?")) {
      const bool boDeclaration = at == 0 && !boDeclarationAbsent(rest);
      dropped.m_instructions += boDeclaration ? 0 : 1;
      boDropped = !boDeclaration;
      length = markupLength(rest, "?>");
    }
    if (boDropped && first == std::string_view::npos) {
      first = at;
    }
    at += length;
  }
  if (first != std::string_view::npos) {
    vPositionFind(text, first, dropped);
  }
  return dropped;
}

}  // namespace

DroppedMarkup droppedMarkupCount(std::string_view input) {
  if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")) {
    return textScan(sUtf16Decode(input.substr(2), input[0] == '\xFE'));
  }
  if (input.starts_with("\xEF\xBB\xBF")) {
    input.remove_prefix(3);
  }
  const std::string_view sEncoding = declaredEncoding(input);
  if (!sEncoding.empty() && !boAsciiEqualNoCase(sEncoding, "UTF-8")) {
    return textScan(sLatin1Decode(input));
  }
  return textScan(input);
}

void vDroppedNoteAppend(std::string& sErr, std::string_view sName, const DroppedMarkup& dropped) {
  const std::size_t total = dropped.m_comments + dropped.m_instructions;
  if (total == 0) {
    return;
  }
  const auto sCounted = [](std::size_t count, const char* sOne, const char* sMany) {
    return std::to_string(count) + ' ' + (count == 1 ? sOne : sMany);
  };
  std::string sWhat;
  if (dropped.m_comments > 0) {
    sWhat = sCounted(dropped.m_comments, "comment", "comments");
  }
  if (dropped.m_instructions > 0) {
    sWhat += sWhat.empty() ? "" : " and ";
    sWhat += sCounted(dropped.m_instructions, "processing instruction", "processing instructions");
  }
  sErr += sName;
  sErr += ": note: " + sWhat + (total == 1 ? " is" : " are") + " not kept (first at " +
          std::to_string(dropped.m_line) + ':' + std::to_string(dropped.m_column) + ")\n";
}

}  // namespace kal::tools
