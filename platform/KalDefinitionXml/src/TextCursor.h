// A position in the UTF-8 text being parsed, with the few moves every part of the
// reader shares. Errors are raised as ParseError at the cursor's offset.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ParseError.h"

namespace kal::definition::xml::details {

class TextCursor {
 public:
  TextCursor(std::string_view text, std::size_t offset)
      : m_pBegin(text.data()), m_p(text.data() + offset), m_pEnd(text.data() + text.size()) {}

  bool boAtEnd() const { return m_p == m_pEnd; }
  std::size_t offsetGet() const { return static_cast<std::size_t>(m_p - m_pBegin); }
  // The byte at the cursor; only when not at the end.
  unsigned char byteGet() const { return static_cast<unsigned char>(*m_p); }
  bool boAt(char c) const { return m_p != m_pEnd && *m_p == c; }
  bool boAt(std::string_view literal) const {
    return static_cast<std::size_t>(m_pEnd - m_p) >= literal.size() &&
           std::string_view(m_p, literal.size()) == literal;
  }

  // Moves past `literal` when the text continues with it.
  bool boSkip(std::string_view literal) {
    if (!boAt(literal)) {
      return false;
    }
    m_p += literal.size();
    return true;
  }

  // Moves past XML white space (space, TAB, LF, CR); true when there was some.
  bool boWhitespaceSkip() {
    const char* const pStart = m_p;
    while (m_p != m_pEnd && boWhitespace(*m_p)) {
      ++m_p;
    }
    return m_p != pStart;
  }

  static bool boWhitespace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

  [[noreturn]] void vFail(std::string sMessage) const {
    throw ParseError(std::move(sMessage), offsetGet());
  }
  [[noreturn]] void vFailAt(const char* p, std::string sMessage) const {
    throw ParseError(std::move(sMessage), static_cast<std::size_t>(p - m_pBegin));
  }

 protected:
  const char* m_pBegin;
  const char* m_p;
  const char* m_pEnd;
};

}  // namespace kal::definition::xml::details
