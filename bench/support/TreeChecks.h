// Helpers on native trees for setting up and checking the benchmarks; none is timed.
#pragma once

#include <string>
#include <string_view>

#include "definition/Node.h"

namespace kal::bench {

// The identifier of the node a breadth-first search in key order reaches last, so that
// finding it walks the whole tree.
std::string sLastReachedId(const kal::definition::Node& root);

// Reads `text` into `root` through the library's reader; throws std::runtime_error when
// the reader refuses it.
void vTreeLoad(kal::definition::Node& root, std::string_view text);

}  // namespace kal::bench
