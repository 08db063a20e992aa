#include "TreeMerge.h"

#include <utility>
#include <vector>

namespace kal::definition::xml::details {

namespace {

using definition::details::NodeAccess;

// One node whose children are being merged: the entries of `source` that `target`
// already had, from `position` on.
struct MergeLevel {
  Node* m_pTarget;
  Node::Children::iterator m_position;
  Node::Children::iterator m_end;
};

// Moves every entry of `source` whose key `target` lacks into `target` (splicing the
// map nodes, allocating nothing) and starts a level over the entries left behind.
MergeLevel levelStart(Node& target, Node& source) noexcept {
  Node::Children& sourceChildren = NodeAccess::children(source);
  NodeAccess::children(target).merge(sourceChildren);
  return {&target, sourceChildren.begin(), sourceChildren.end()};
}

}  // namespace

void vTreeMerge(Node& target, Node&& source, std::size_t depth) {
  std::vector<MergeLevel> levels;
  levels.reserve(depth + 1);
  // From here on nothing allocates: items move, map nodes are spliced, and the work
  // list never outgrows what was reserved.
  target.item() = std::move(source.item());
  levels.push_back(levelStart(target, source));
  while (!levels.empty()) {
    MergeLevel& level = levels.back();
    if (level.m_position == level.m_end) {
      levels.pop_back();
      continue;
    }
    auto& [sKey, sourceChild] = *level.m_position++;
    Node& targetChild = NodeAccess::children(*level.m_pTarget).find(sKey)->second;
    targetChild.item() = std::move(sourceChild.item());
    levels.push_back(levelStart(targetChild, sourceChild));
  }
}

}  // namespace kal::definition::xml::details
