// Key paths, the one way the tool names a node by where it is: written by sKeyPath, read
// back by boKeyPathParse, and found in a tree, beside identifiers, by nodeLocate.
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
  definition::Node* m_pParent = nullptr;   // the node whose children hold it; null for the root
  std::vector<const std::string*> m_keys;  // from the root's child down; none for the root
};

class SearchOrder;

std::string sKeyPath(const std::vector<const std::string*>& keys);

// Appends the refusal of an identifier that the nodes at `matches` (indexes into `order`,
// more than one) share, with a note for each one's key path, the first ten.
void vSharedIdAppend(std::string& sErr, std::string_view sName, std::string_view sId,
                     const SearchOrder& order, const std::vector<std::size_t>& matches);

// The keys of a key path: a segment's %XX is the byte XX (either case), a lone % the
// empty key, and every other byte but '/' itself. False for a path that sKeyPath cannot
// have written differently and no other ("", "a", "//", "/a/", "%4", "%zz"), with the
// reason in `sError`.
bool boKeyPathParse(std::string_view sPath, std::vector<std::string>& keys, std::string& sError);

// The node `sNode` names in `root`'s tree: the node at a key path when `sNode` starts with
// '/', otherwise the node with that identifier. An identifier that several nodes have
// names none unless `boFirst`, which takes the first in Node::pNodeByIdGet's order. When
// nothing is named, appends the error line (and, for several nodes, a note with each
// one's path) for the document `sName` to `sErr`.
std::optional<NodeLocation> nodeLocate(definition::Node& root, std::string_view sNode, bool boFirst,
                                       std::string_view sName, std::string& sErr);

}  // namespace kal::tools
