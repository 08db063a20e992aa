// The libexpat anchor of a load: the parser's events build the same tree as the
// library's reader would, through TreeBuilder.
#pragma once

#include <string_view>

#include "definition/Node.h"

namespace kal::bench {

// Parses `text` into `root`; false when libexpat refuses the document.
bool boExpatTreeLoad(std::string_view text, kal::definition::Node& root);

}  // namespace kal::bench
