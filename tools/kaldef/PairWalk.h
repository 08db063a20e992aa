// Walking two trees together by key path, the way diff and merge compare them.
#pragma once

#include <vector>

#include "definition/Node.h"
#include "definition/TreeWalk.h"
#include "kaldef/SubtreeMoves.h"

namespace kal::tools {

// Walks both trees together by key path, in key order, pre-order: calls
// visit(pBefore, pAfter, keys) for each path that either tree has (the node missing on
// the other side is null), and walks on into the pair's children when it returns true.
// The walk goes through `before`; the children of `after` that `before` lacks come in
// where their keys fall among the children of `before`, each walked as a subtree.
template <class Visit>
void vPairWalk(const definition::Node& before, const definition::Node& after, Visit visit) {
  using definition::TreeWalk;
  using Children = definition::Node::Children;
  static const Children kNone;
  // Per node of `before` the walk is in: the children of its partner not reached yet.
  struct Open {
    Children::const_iterator m_next;
    Children::const_iterator m_end;
  };
  std::vector<Open> open;
  KeyTrail keys;
  const auto vAfterOnlyWalk = [&](const Children::value_type& entry) {
    const std::size_t topDepth = keys.size();
    keys.push_back(&entry.first);
    for (TreeWalk walk(entry.second); walk.boNext();) {
      const TreeWalk::Step& step = walk.step();
      if (step.m_event == TreeWalk::Event::kLeave) {
        continue;
      }
      if (step.m_depth > 0) {
        keys.resize(topDepth + step.m_depth);
        keys.push_back(step.m_pKey);
      }
      if (!visit(nullptr, step.m_pNode, keys)) {
        walk.vChildrenSkip();
      }
    }
    keys.resize(topDepth);
  };
  for (TreeWalk walk(before); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event == TreeWalk::Event::kLeave) {
      for (Open& rest = open.back(); rest.m_next != rest.m_end; ++rest.m_next) {
        vAfterOnlyWalk(*rest.m_next);
      }
      open.pop_back();
      if (step.m_depth > 0) {
        keys.pop_back();
      }
      continue;
    }
    const definition::Node* pAfter = &after;
    if (step.m_depth > 0) {
      Open& partner = open.back();
      for (; partner.m_next != partner.m_end && partner.m_next->first < *step.m_pKey;
           ++partner.m_next) {
        vAfterOnlyWalk(*partner.m_next);
      }
      pAfter = nullptr;
      if (partner.m_next != partner.m_end && partner.m_next->first == *step.m_pKey) {
        pAfter = &partner.m_next->second;
        ++partner.m_next;
      }
      keys.push_back(step.m_pKey);
    }
    const bool boInto = visit(step.m_pNode, pAfter, keys);
    if (!boInto) {
      walk.vChildrenSkip();
    }
    const Children& partnerChildren = boInto && pAfter != nullptr ? pAfter->children() : kNone;
    open.push_back({partnerChildren.begin(), partnerChildren.end()});
  }
}

}  // namespace kal::tools
