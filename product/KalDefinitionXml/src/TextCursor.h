// A position in the UTF-8 text being parsed, with the few moves every part of the
// reader shares. Errors are raised as ParseError at the cursor's offset.
//
// The text may be only what has arrived of the input so far. Then every look that
// reaches its end raises MoreInputNeeded instead of deciding, so a piece of markup is
// judged only once all of it is there; once the text is final, its end is the input's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "MessageText.h"
#include "ParseError.h"

namespace kal::definition::xml::details {

// What a limit of text bytes allows a name or a value of the XML declaration, which are
// held whole while they are read: the limit, and never less than the format's own names
// need, with a good margin.
inline std::size_t markupBytesAllowed(std::size_t textBytesMax) {
  return std::max<std::size_t>(textBytesMax, 64);
}

class TextCursor {
 public:
  TextCursor() = default;
  TextCursor(std::string_view text, std::size_t offset, bool boFinal) {
    vTextSet(text, offset, boFinal);
  }

  // Places the cursor at `offset` of `text`.
  void vTextSet(std::string_view text, std::size_t offset, bool boFinal) {
    m_pBegin = text.data();
    m_p = m_pBegin + offset;
    m_pEnd = m_pBegin + text.size();
    m_boFinal = boFinal;
  }

  // True at the end of the input; raises MoreInputNeeded at the end of a text that is
  // not final.
  bool boAtEnd() const {
    if (m_p != m_pEnd) {
      return false;
    }
    if (!m_boFinal) {
      throw MoreInputNeeded();
    }
    return true;
  }
  std::size_t offsetGet() const { return static_cast<std::size_t>(m_p - m_pBegin); }
  // The byte at the cursor; only when not at the end.
  unsigned char byteGet() const { return static_cast<unsigned char>(*m_p); }
  bool boAt(char c) const { return !boAtEnd() && *m_p == c; }
  bool boAt(std::string_view literal) const {
    const auto available = static_cast<std::size_t>(m_pEnd - m_p);
    if (available >= literal.size()) {
      return std::string_view(m_p, literal.size()) == literal;
    }
    if (!m_boFinal && std::string_view(m_p, available) == literal.substr(0, available)) {
      throw MoreInputNeeded();
    }
    return false;
  }

  // True when the input ends inside `literal`, as far as there is text: the piece being
  // read is cut off rather than malformed.
  bool boCutInside(std::string_view literal) const {
    const auto available = static_cast<std::size_t>(m_pEnd - m_p);
    return m_boFinal && available < literal.size() &&
           literal.starts_with(std::string_view(m_p, available));
  }

  // Moves past `literal` when the text continues with it.
  bool boSkip(std::string_view literal) {
    if (!boAt(literal)) {
      return false;
    }
    m_p += literal.size();
    return true;
  }

  // Moves past XML white space (space, TAB, LF, CR); true when there was some. Stops at
  // the end of the text without asking for more: a run of white space is whole however
  // it is cut, so a caller may take the part it has as read.
  bool boWhitespaceSkip() {
    const char* const pStart = m_p;
    while (m_p != m_pEnd && boWhitespace(*m_p)) {
      ++m_p;
    }
    return m_p != pStart;
  }

  // Moves past the white space inside a tag or a declaration; true when there was some.
  // At the end of a text that is not final the run may go on, and what follows it is
  // still to be read: raises MoreInputNeeded naming the run, which is the same however
  // long it is.
  bool boMarkupSpaceSkip() {
    const char* const pStart = m_p;
    const bool boSpace = boWhitespaceSkip();
    if (m_p == m_pEnd && !m_boFinal) {
      throw boSpace ? MoreInputNeeded{static_cast<std::size_t>(pStart - m_pBegin)}
                    : MoreInputNeeded();
    }
    return boSpace;
  }

  // Raises MoreInputNeeded unless at least `count` bytes follow the cursor or the text
  // is final: for a look at a whole multi-byte character.
  void vBytesAwait(std::size_t count) const {
    if (!m_boFinal && static_cast<std::size_t>(m_pEnd - m_p) < count) {
      throw MoreInputNeeded();
    }
  }

  static bool boWhitespace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

  // A character XML allows nowhere at the cursor is the fault, whatever was expected.
  [[noreturn]] void vFail(std::string sMessage,
                          ReadStatus status = ReadStatus::kNotWellFormed) const {
    if (m_p != m_pEnd && boForbiddenControl(*m_p)) {
      vControlRefuse();
    }
    throw ParseError(std::move(sMessage), offsetGet(), status);
  }
  [[noreturn]] void vControlRefuse() const {
    throw ParseError(
        *m_p == '\0' ? std::string("a NUL byte is not allowed")
                     : "control character " + sQuoted(std::string_view(m_p, 1)) + " is not allowed",
        offsetGet());
  }
  static bool boForbiddenControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 && !boWhitespace(c);
  }
  [[noreturn]] void vFailAt(const char* p, std::string sMessage,
                            ReadStatus status = ReadStatus::kNotWellFormed) const {
    throw ParseError(std::move(sMessage), static_cast<std::size_t>(p - m_pBegin), status);
  }

 protected:
  const char* m_pBegin = nullptr;
  const char* m_p = nullptr;
  const char* m_pEnd = nullptr;
  bool m_boFinal = true;
};

}  // namespace kal::definition::xml::details
