// Applies a tree that was read to the bound node: the node takes the tree's item, and
// each child of the tree is merged by key. A key the node lacks gets the whole subtree;
// a key it has gets the child's item, and the children are merged the same way below
// it. No node of the bound tree is removed or moves, so references into it stay valid.
#pragma once

#include <cstddef>

#include "definition/Node.h"

namespace kal::definition::xml::details {

// `depth` is the number of levels of nodes below `source`'s root. Everything that can
// fail (the walk and the list of node pairs) happens before `target` is touched: after
// an exception `target` is unchanged, otherwise the merge is complete.
void vTreeMerge(Node& target, Node&& source, std::size_t depth);

class DocumentReader;

// Merges the tree `reader` read into `target` when `boRead` says that its input was a whole
// document, and returns `boRead`: a refused document changes nothing. Every read applies its
// tree through this.
bool boReadTreeMerge(bool boRead, DocumentReader& reader, Node& target);

}  // namespace kal::definition::xml::details
