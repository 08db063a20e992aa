// A readable record of a whole tree, for checking that an operation changed nothing.
#pragma once

#include <string>

#include "definition/Node.h"

namespace kal::test {

// One line per node, depth first in key order: depth, address, key and the three texts
// (bytes outside printable ASCII escaped). Equal snapshots mean the same nodes at the same
// addresses with the same keys and texts. Recursive: for small trees only.
std::string sTreeSnapshot(kal::definition::Node& root);

}  // namespace kal::test
