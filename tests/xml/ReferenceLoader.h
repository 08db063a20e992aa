// The reference the library's reader is checked against: libexpat's well-formedness
// plus the format's rules, checked here on expat's events, independently of the
// library. And libxml2's verdict, as a second parser.
#pragma once

#include <memory>
#include <string_view>

#include "definition/Node.h"

namespace kal::definition::test {

// The tree the document describes, or null when expat or the format refuses it.
std::unique_ptr<Node> referenceLoad(std::string_view document);

// True when libxml2 finds the document well-formed.
bool boLibxml2WellFormed(std::string_view document);

}  // namespace kal::definition::test
