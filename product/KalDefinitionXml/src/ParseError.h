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
// to come: the piece of markup being read is read again once more has arrived. When the
// text ends in a run that means the same however long it is (white space inside a tag,
// the leading zeros of a character reference), `m_runStart` is where the run starts: the
// reader may keep the run's first byte alone, so that such a run is never held.
struct MoreInputNeeded {
  static constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
  std::size_t m_runStart = kNoRun;
};

}  // namespace kal::definition::xml::details
