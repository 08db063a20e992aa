#include "TreeMerge.h"

#include <utility>
#include <vector>

#include "DocumentReader.h"
#include "definition/TreeWalk.h"

namespace kal::definition::xml::details {

namespace {

using definition::details::NodeAccess;

// A node of the bound tree and the node of the read tree held under the same keys.
struct MergePair {
  Node* m_pTarget;
  Node* m_pSource;
};

}  // namespace

void vTreeMerge(Node& target, Node&& source, std::size_t depth) {
  // First every pair is found, by a walk of `source` that passes over each subtree the
  // bound tree lacks (it moves below whole) and each subtree below a target without
  // children (all of it moves). `open` holds the pairs from the root down to the walk.
  std::vector<MergePair> pairs{{&target, &source}};
  std::vector<MergePair> open;
  open.reserve(depth + 1);
  for (TreeWalk walk(source); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event == TreeWalk::Event::kLeave) {
      if (open.size() == step.m_depth + 1) {
        open.pop_back();
      }
      continue;
    }
    if (step.m_depth == 0) {
      open.push_back(pairs.front());
    } else {
      Node::Children& targetChildren = NodeAccess::children(*open.back().m_pTarget);
      const auto found = targetChildren.find(*step.m_pKey);
      if (found == targetChildren.end()) {
        walk.vChildrenSkip();
        continue;
      }
      Node& sourceChild = NodeAccess::children(*open.back().m_pSource).find(*step.m_pKey)->second;
      pairs.push_back({&found->second, &sourceChild});
      open.push_back(pairs.back());
    }
    if (open.back().m_pTarget->children().empty()) {
      walk.vChildrenSkip();
    }
  }
  // From here on nothing allocates: items move and map nodes are spliced. A pair's
  // children that the target has stay in the source's map, where a later pair takes them.
  for (const MergePair& pair : pairs) {
    pair.m_pTarget->item() = std::move(pair.m_pSource->item());
    NodeAccess::children(*pair.m_pTarget).merge(NodeAccess::children(*pair.m_pSource));
  }
}

bool boReadTreeMerge(bool boRead, DocumentReader& reader, Node& target) {
  if (boRead) {
    ParsedTree& tree = reader.treeGet();
    vTreeMerge(target, std::move(tree.m_root), tree.m_depth);
  }
  return boRead;
}

}  // namespace kal::definition::xml::details
