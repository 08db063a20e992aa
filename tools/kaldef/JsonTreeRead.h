// Reading a tree back from the JSON that `show --json` writes: one object per node with
// the members "key", "id", "name", "description" (each a string, or instead as
// "<member>-base64" the standard base64 of its bytes) and "children" (an array of child
// objects). A member left out is empty text, a child without a key is keyed by its
// identifier, and the outermost object's key is not used: it becomes the root.
//
// The input is read in blocks and refused at its first byte that cannot belong to such
// a document, so a stream that is no JSON is stopped early; nesting of any depth is read
// without recursion.
#pragma once

#include <cstddef>
#include <string>

#include "definition/Node.h"

namespace kal::tools {

struct JsonReadError {
  std::size_t m_line = 0;    // from 1; 0 when the failure has no place (a read error)
  std::size_t m_column = 0;  // from 1, in characters
  std::string m_sMessage;
};

// Reads everything `fd` delivers into `root`, a new node. False with the reason in
// `error` when the input is not such a document or cannot be read.
bool boJsonTreeRead(int fd, definition::Node& root, JsonReadError& error);

}  // namespace kal::tools
