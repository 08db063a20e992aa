// A definition document bound to one node record: reads a tree into that node, or
// writes the node's tree out, to a file named by a path or to a byte stream.
//
// The document holds only the reference to its node; it owns nothing and keeps no
// reference to a path or stream after a call.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "definition/Node.h"

namespace kal::definition {

// Why a read failed, for tools. Lines and columns count from 1, columns in characters;
// both are 0 when the failure has no place in the input (a file that cannot be opened).
// The offset counts bytes from the start of the input.
struct ReadResult {
  std::size_t m_line = 0;
  std::size_t m_column = 0;
  std::size_t m_offset = 0;
  std::string m_sMessage;  // empty after a successful read
};

class XmlDocument {
 public:
  explicit XmlDocument(Node& definition) : m_definition(definition) {}

  bool boRead(std::string_view path);
  bool boRead(std::istream& stream);
  bool boWrite(std::string_view path) const;
  bool boWrite(std::ostream& stream) const;

  // The reads above, reporting in `result` why one failed.
  bool boRead(std::string_view path, ReadResult& result);
  bool boRead(std::istream& stream, ReadResult& result);

 private:
  Node& m_definition;
};

}  // namespace kal::definition
