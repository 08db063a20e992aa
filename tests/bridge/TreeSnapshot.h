// A text picture of a native tree: every item's three texts and every child under its key,
// in key order. Two equal pictures mean an operation left the tree exactly as it was.
#pragma once

#include <string>

#include "definition/Node.h"

namespace kal::test {

// Recursive: the trees in these tests are a few levels deep.
inline std::string treeSnapshot(kal::definition::Node& node) {
  const kal::definition::Item& item = node.item();
  std::string sPicture =
      "{" + item.sIdGet() + "|" + item.sNameGet() + "|" + item.sDescriptionGet() + "}[";
  for (auto& [sKey, child] : kal::definition::details::NodeAccess::children(node)) {
    sPicture += sKey + ":" + treeSnapshot(child) + ",";
  }
  return sPicture + "]";
}

}  // namespace kal::test
