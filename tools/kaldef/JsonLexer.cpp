/*
 * Turns the bytes of a descriptor into JSON tokens. boFill loads a block, peek shows the next byte
 * without consuming it, and take consumes it and moves the line and column on. The other readers
 * work through these two and cannot step back, so one that may refuse a whole value notes its
 * place before reading. A refusal throws and so ends the read at once.
 */
#include "kaldef/JsonLexer.h"

#include <cerrno>
#include <cstring>

#include "kal/definition/xml/Base64.h"
#include "kal/definition/xml/FileRead.h"
#include "kal/str/Utf16.h"
#include "kal/str/Utf8.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

std::optional<unsigned char> JsonLexer::peek() {
  if (m_at == m_length && !boFill()) {
    return std::nullopt;
  }
  return static_cast<unsigned char>(m_block[m_at]);
}

// Call only after peek has returned a byte: nothing here checks that the block has one left. UTF-8
// continuation bytes (10xxxxxx) do not count, so the two bytes C3 A9 move the column by one.
unsigned char JsonLexer::take() {
  const unsigned char byte = static_cast<unsigned char>(m_block[m_at++]);
  if (byte == '\n') {
    ++m_line;
    m_column = 1;
  } else if ((byte & 0xC0) != 0x80) {
    ++m_column;
  }
  return byte;
}

void JsonLexer::vRefuse(const std::string& sMessage) const {
  throw JsonRefusal{m_line, m_column, sMessage};
}

void JsonLexer::vRefuseAt(std::size_t line, std::size_t column, const std::string& sMessage) const {
  throw JsonRefusal{line, column, sMessage};
}

bool JsonLexer::boFill() {
  const std::ptrdiff_t received = definition::xml::blockRead(m_fd, m_block);
  if (received < 0) {
    throw JsonRefusal{0, 0, std::string("cannot read the input: ") + std::strerror(errno)};
  }
  // At the end of the input both become 0, so a later peek tries to read again.
  m_at = 0;
  m_length = static_cast<std::size_t>(received);
  return m_length > 0;
}

// Stops at a line feed but passes a carriage return, so lines that end in CR LF work too.
void JsonLexer::vBlankSkip() {
  while (const std::optional<unsigned char> byte = peek()) {
    if (*byte != ' ' && *byte != '\t' && *byte != '\r') {
      return;
    }
    take();
  }
}

std::uint64_t JsonLexer::integerRead(std::uint64_t limit) {
  const std::size_t line = m_line;
  const std::size_t column = m_column;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (std::optional<unsigned char> byte; (byte = peek()) && *byte >= '0' && *byte <= '9';) {
    take();
    // The first test refuses a digit after a leading zero, as in "01". The second tests before
    // multiplying, so value never passes the limit: for 4294967295, after 429496729 a 5 is taken
    // and a 6 refused. The unsigned subtraction needs a limit of at least 9.
    if ((digits++ > 0 && value == 0) || value > (limit - (*byte - '0')) / 10) {
      vRefuseAt(line, column, "expected a number from 0 to " + std::to_string(limit));
    }
    value = value * 10 + (*byte - '0');
  }
  if (digits == 0) {
    vRefuseAt(line, column, "expected a number from 0 to " + std::to_string(limit));
  }
  return value;
}

std::string JsonLexer::sTextValueRead(std::string_view sName) {
  const std::size_t line = m_line;
  const std::size_t column = m_column;
  std::string text = sStringRead();
  if (!sName.ends_with("-base64")) {
    return text;
  }
  std::string bytes;
  // sStringRead has checked only the encoded text as UTF-8; the decoded bytes are returned without
  // that check.
  if (!definition::xml::boBase64Decode(text, bytes)) {
    vRefuseAt(line, column, "member " + sQuoted(sName) + " is not canonical base64");
  }
  return bytes;
}

void JsonLexer::vFormatRead(int format) {
  const std::size_t line = m_line;
  const std::size_t column = m_column;
  // A number above 1000000 is refused by integerRead itself, with its message about the range.
  if (integerRead(1000000) != static_cast<std::uint64_t>(format)) {
    vRefuseAt(line, column, "this kaldef reads format " + std::to_string(format) + " only");
  }
}

void JsonLexer::vSpaceSkip() {
  while (const std::optional<unsigned char> byte = peek()) {
    if (*byte != ' ' && *byte != '\t' && *byte != '\n' && *byte != '\r') {
      return;
    }
    take();
  }
}

bool JsonLexer::boTakeIf(char expected) {
  const std::optional<unsigned char> byte = peek();
  if (byte && *byte == static_cast<unsigned char>(expected)) {
    take();
    return true;
  }
  return false;
}

void JsonLexer::vExpect(char expected, const char* sWhat) {
  if (!boTakeIf(expected)) {
    vRefuse(std::string("expected ") + sWhat + (peek() ? "" : " before the end of the input"));
  }
}

unsigned JsonLexer::hexDigitsRead() {
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const std::optional<unsigned char> byte = peek();
    const int digit = !byte                            ? -1
                      : (*byte >= '0' && *byte <= '9') ? *byte - '0'
                      : (*byte >= 'a' && *byte <= 'f') ? *byte - 'a' + 10
                      : (*byte >= 'A' && *byte <= 'F') ? *byte - 'A' + 10
                                                       : -1;
    if (digit < 0) {
      vRefuse("expected four hexadecimal digits after \\u");
    }
    take();
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// The escape after a backslash; a surrogate pair is one character.
void JsonLexer::vEscapeRead(std::string& out) {
  const std::size_t line = lineAt();
  // The backslash is already taken, so its own column is one back.
  const std::size_t column = columnAt() - 1;
  const std::optional<unsigned char> byte = peek();
  if (!byte) {
    vRefuse("unterminated string");
  }
  constexpr std::string_view kSimple = "\"\\/bfnrt";
  constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
  // The two strings run in parallel: 'n' is at index 5 of kSimple, and index 5 of kMeaning is the
  // line feed.
  if (const std::size_t at = kSimple.find(static_cast<char>(*byte)); at != kSimple.npos) {
    take();
    out += kMeaning[at];
    return;
  }
  if (*byte != 'u') {
    vRefuse("unknown escape in a string");
  }
  take();
  char32_t c = hexDigitsRead();
  if (str::boLowSurrogate(c)) {
    vRefuseAt(line, column, "a low surrogate without a high one");
  }
  if (str::boHighSurrogate(c)) {
    if (!boTakeIf('\\') || !boTakeIf('u')) {
      vRefuseAt(line, column, "a high surrogate without a low one");
    }
    const char32_t low = hexDigitsRead();
    if (!str::boLowSurrogate(low)) {
      vRefuseAt(line, column, "a high surrogate without a low one");
    }
    c = str::codePointOfPair(c, low);
  }
  str::vUtf8Append(out, c);
}

std::string JsonLexer::sStringRead() {
  const std::size_t line = lineAt();
  const std::size_t column = columnAt();
  vExpect('"', "a string");
  std::string text;
  for (;;) {
    const std::optional<unsigned char> byte = peek();
    if (!byte) {
      vRefuseAt(line, column, "unterminated string");
    }
    // This covers a raw line break too, so a string never runs over the end of a line.
    if (*byte < 0x20) {
      vRefuse("a control character in a string must be escaped");
    }
    take();
    if (*byte == '"') {
      break;
    }
    if (*byte == '\\') {
      vEscapeRead(text);
    } else {
      text += static_cast<char>(*byte);
    }
  }
  // Checked on the whole text, since raw bytes are appended singly and one character may take
  // several.
  if (!str::boUtf8Valid(text)) {
    vRefuseAt(line, column, "a string that is not valid UTF-8");
  }
  return text;
}

}  // namespace kal::tools
