// Raised inside the reader when a document is refused, with the reason and where in the
// parsed text it was found. Only the reader's entry points catch it; it never leaves the
// library.
#pragma once

#include <cstddef>
#include <string>

namespace kal::definition::xml::details {

class ParseError {
 public:
  ParseError(std::string sMessage, std::size_t offset)
      : m_sMessage(std::move(sMessage)), m_offset(offset) {}

  const std::string& sMessageGet() const { return m_sMessage; }
  std::size_t offsetGet() const { return m_offset; }

 private:
  std::string m_sMessage;
  std::size_t m_offset;
};

}  // namespace kal::definition::xml::details
