// A definition document bound to one node record: reads a tree into that node, or
// writes the node's tree out, to a file named by a path or to a byte stream.
//
// The document holds only the reference to its node; it owns nothing and keeps no
// reference to a path or stream after a call.
#pragma once

#include <iosfwd>
#include <string_view>

#include "definition/Node.h"

namespace kal::definition {

class XmlDocument {
 public:
  explicit XmlDocument(Node& definition) : m_definition(definition) {}

  bool boRead(std::string_view path);
  bool boRead(std::istream& stream);
  bool boWrite(std::string_view path) const;
  bool boWrite(std::ostream& stream) const;

 private:
  Node& m_definition;
};

}  // namespace kal::definition
