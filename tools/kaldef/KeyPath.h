// Finding a node by identifier together with the entries that lead to it, and writing
// those entries' keys as a key path.
//
// A key path is "/" for the root; for any other node it is "/KEY" for each entry from
// the root's child down to the node ("/blues/navy"), each key written as
// vKeySegmentAppend does, so that the path can be split at '/' and each segment decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definition/Node.h"

namespace kal::tools {

struct NodeLocation {
  definition::Node* m_pNode = nullptr;
  std::vector<const std::string*> m_keys;  // from the root's child down; none for the root
};

// The node that Node::pNodeByIdGet finds for `sId` in `root`'s tree, or nothing.
std::optional<NodeLocation> nodeLocate(definition::Node& root, std::string_view sId);

std::string sKeyPath(const std::vector<const std::string*>& keys);

}  // namespace kal::tools
