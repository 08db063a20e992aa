// The body of a definition document, parsed in one pass straight into a new tree: the
// comments, processing instructions and white space around the document element, and
// the element itself with every node below it. No recursion: the open elements are kept
// in a list, so any depth parses in constant stack.
#pragma once

#include <cstddef>
#include <string_view>

#include "definition/Node.h"

namespace kal::definition::xml::details {

struct ParsedTree {
  Node m_root;            // the document element's item and children
  std::size_t m_depth{};  // the number of levels of nodes below the root
};

// Parses `text` from `offset` (just after any XML declaration) to its end; raises
// ParseError for anything that is not a well-formed document of the format.
ParsedTree treeParse(std::string_view text, std::size_t offset);

}  // namespace kal::definition::xml::details
