// Raised inside the reader when a document is refused, with the reason, its kind and
// where in the parsed text it was found. Only the reader's entry points catch it; it
// never leaves the library.
#pragma once

#include <cstddef>
#include <string>

#include "definition/XmlDocument.h"

namespace kal::definition::xml::details {

class ParseError {
 public:
  ParseError(std::string sMessage, std::size_t offset,
             ReadStatus status = ReadStatus::kNotWellFormed)
      : m_sMessage(std::move(sMessage)), m_offset(offset), m_status(status) {}

  const std::string& sMessageGet() const { return m_sMessage; }
  std::size_t offsetGet() const { return m_offset; }
  ReadStatus statusGet() const { return m_status; }

 private:
  std::string m_sMessage;
  std::size_t m_offset;
  ReadStatus m_status;
};

// Raised by a cursor that reaches the end of the text it has while more input is still
// to come: the piece of markup being read is read again once more has arrived.
struct MoreInputNeeded {};

}  // namespace kal::definition::xml::details
