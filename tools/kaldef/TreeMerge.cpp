/*
 * Merges one changed tree into another by way of their common base. changesOf turns each side into
 * lists of changed texts, removals, adds and moves, addressed by paths in BASE. Merger then
 * applies THEIRS' lists to the tree of OURS, following OURS' own moves to find each place, and
 * records a conflict where the two disagree. Texts and adds look up their places as they run,
 * while moves and removals use places looked up beforehand, so the order of the steps in
 * conflicts() matters.
 */
#include "kaldef/TreeMerge.h"

#include <map>
#include <set>
#include <unordered_set>

#include "definition/TreeWalk.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kal/definition/TreeEdit.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"
#include "kaldef/PairWalk.h"
#include "kaldef/SubtreeMoves.h"

namespace kal::tools {

namespace {

using definition::Node;
using Keys = std::vector<std::string>;

Keys keysOf(const KeyTrail& trail) {
  Keys keys;
  for (const std::string* pKey : trail) {
    keys.push_back(*pKey);
  }
  return keys;
}

std::string sPathOf(const Keys& keys) {
  KeyTrail trail;
  for (const std::string& key : keys) {
    trail.push_back(&key);
  }
  return sKeyPath(trail);
}

Keys parentOf(const Keys& keys) {
  // Needs at least one key; the root has no parent.
  return Keys(keys.begin(), keys.end() - 1);
}

// The node at `keys` below `top` (the tree is the caller's to change), or null.
Node* nodeAt(const Node& top, const Keys& keys) {
  const Node* pNode = &top;
  for (const std::string& key : keys) {
    const auto entry = pNode->children().find(key);
    if (entry == pNode->children().end()) {
      return nullptr;
    }
    pNode = &entry->second;
  }
  // Empty `keys` give `top` itself. The cast is needed because changesOf sees its side as const,
  // while the merge has to change the nodes found here.
  return const_cast<Node*>(pNode);
}

// The changes from BASE to one side, each by its path in BASE (an add by its parent's).
struct SideChanges {
  struct Texts {
    Keys m_keys;
    definition::Item m_before;
    definition::Item m_after;
    Node* m_pNode;  // in the side's tree
  };
  struct Added {
    Keys m_keys;  // where it goes: its parent's path in BASE, and its key
    Node* m_pNode;
    Node* m_pParent;  // its parent in the side's tree
  };
  struct Moved {
    Keys m_from;
    Keys m_to;  // in the side's tree; the parent's path is in BASE too
    Node* m_pNode;
  };
  std::vector<Texts> m_texts;
  std::vector<Keys> m_removed;
  std::vector<Added> m_added;
  std::vector<Moved> m_moved;
};

// The changes inside a subtree that moved with changes: `from` and `rel` lead to a node in
// BASE, `sideTop` is where the subtree went in the side's tree.
void vInnerChangesAdd(const Node& baseTop, const Node& sideTop, const Keys& from,
                      SideChanges& changes) {
  vPairWalk(baseTop, sideTop, [&](const Node* pBefore, const Node* pAfter, const KeyTrail& rel) {
    // The walk counts from the moved top, the lists from the root of BASE: with `from` a, b and
    // `rel` c, the change is filed under a, b, c.
    Keys keys = from;
    for (const std::string* pKey : rel) {
      keys.push_back(*pKey);
    }
    if (pBefore != nullptr && pAfter != nullptr) {
      if (pBefore->item() != pAfter->item()) {
        changes.m_texts.push_back(
            {std::move(keys), pBefore->item(), pAfter->item(), const_cast<Node*>(pAfter)});
      }
      return true;
    }
    if (pBefore != nullptr) {
      changes.m_removed.push_back(std::move(keys));
    } else {
      // `rel` has at least one key here, because both tops exist. The parent is found too, as the
      // walk only goes below nodes that both sides have.
      const Keys relKeys = keysOf(rel);
      changes.m_added.push_back(
          {std::move(keys), const_cast<Node*>(pAfter), nodeAt(sideTop, parentOf(relKeys))});
    }
    return false;
  });
}

SideChanges changesOf(const Node& base, const Node& side) {
  SideChanges changes;
  SubtreeMoves moves;
  // The first of two walks: a subtree can be told to be a move only after the one-sided subtrees
  // of both trees are known.
  vPairWalk(base, side, [&](const Node* pBefore, const Node* pAfter, const KeyTrail& keys) {
    if (pAfter == nullptr) {
      moves.vRemovedAdd(*pBefore, keys);
    } else if (pBefore == nullptr) {
      moves.vAddedAdd(*pAfter, keys);
    }
    return pBefore != nullptr && pAfter != nullptr;
  });
  moves.vPair();
  // The one-sided subtrees that are no whole move, each at its top.
  std::vector<std::pair<Keys, const Node*>> removed;
  std::vector<std::pair<Keys, const Node*>> added;
  vPairWalk(base, side, [&](const Node* pBefore, const Node* pAfter, const KeyTrail& keys) {
    if (pBefore != nullptr && pAfter != nullptr) {
      if (pBefore->item() != pAfter->item()) {
        changes.m_texts.push_back(
            {keysOf(keys), pBefore->item(), pAfter->item(), const_cast<Node*>(pAfter)});
      }
      return true;
    }
    const SubtreeMoves::Move* pMove = moves.pMoveOf(pBefore ? *pBefore : *pAfter);
    if (pMove != nullptr && pBefore != nullptr) {
      // Copied into strings, as the trails belong to `moves`, which ends with this function, while
      // the changes live on.
      const Keys to = keysOf(*pMove->m_pTo);
      changes.m_moved.push_back({keysOf(keys), to, nodeAt(side, to)});
    } else if (pMove == nullptr && pBefore != nullptr) {
      removed.emplace_back(keysOf(keys), pBefore);
    } else if (pMove == nullptr) {
      added.emplace_back(keysOf(keys), pAfter);
    }
    return false;
  });
  // A subtree that moved and changed below its top pairs by the top's texts: each added
  // top, in key order, with the first removed one of the same texts not paired yet.
  std::vector<bool> paired(removed.size(), false);
  for (const auto& [to, pAdded] : added) {
    // Scans for the first unpaired removed top with the same texts. With removed tops red, blue,
    // red and two red ones added, the first takes index 0 and the second index 2; a third would
    // reach the end and stay a plain add.
    std::size_t match = 0;
    while (match < removed.size() &&
           (paired[match] || removed[match].second->item() != pAdded->item())) {
      ++match;
    }
    if (match == removed.size()) {
      changes.m_added.push_back({to, const_cast<Node*>(pAdded), nodeAt(side, parentOf(to))});
      continue;
    }
    paired[match] = true;
    const Keys& from = removed[match].first;
    changes.m_moved.push_back({from, to, const_cast<Node*>(pAdded)});
    // The pairing looked at the tops alone, so the differences below have to be listed separately.
    // One-sided subtrees found there are filed as removals and adds, not searched for further
    // moves.
    vInnerChangesAdd(*removed[match].second, *pAdded, from, changes);
  }
  for (std::size_t i = 0; i < removed.size(); ++i) {
    if (!paired[i]) {
      changes.m_removed.push_back(removed[i].first);
    }
  }
  return changes;
}

// Applies THEIRS' changes to OURS. The lookup tables describe what OURS did before the merge and
// are not updated while it runs.
class Merger {
 public:
  Merger(const Node& base, Node& ours, Node& theirs)
      : m_ours(ours),
        m_oursChanges(changesOf(base, ours)),
        m_theirsChanges(changesOf(base, theirs)) {
    for (const SideChanges::Moved& moved : m_oursChanges.m_moved) {
      // Points into m_oursChanges.m_moved, so that vector must not change for as long as the
      // Merger is used.
      m_oursMoves.emplace(moved.m_from, &moved);
      m_touched.insert(moved.m_pNode);
    }
    for (const Keys& removed : m_oursChanges.m_removed) {
      m_oursRemoved.insert(removed);
    }
    for (const SideChanges::Texts& texts : m_oursChanges.m_texts) {
      m_touched.insert(texts.m_pNode);
    }
    for (const SideChanges::Added& added : m_oursChanges.m_added) {
      m_touched.insert(added.m_pNode);
    }
  }

  // Does the merge itself, not just the report. Call it once: it alters both trees and hands out
  // the conflict list.
  std::vector<MergeConflict> conflicts() {
    for (const SideChanges::Texts& texts : m_theirsChanges.m_texts) {
      vTextsMerge(texts);
    }
    // Every place is found before the tree changes: the nodes keep their addresses.
    struct Placed {
      const SideChanges::Moved* m_pMove;
      Node* m_pNode;
      Node* m_pParent;
      Node* m_pNewParent;
    };
    std::vector<Placed> placed;
    for (const SideChanges::Moved& moved : m_theirsChanges.m_moved) {
      // If THEIRS renamed a to x and removed b below it, the removal is filed under a, b. Once the
      // rename is applied that path leads nowhere, but a parent pointer taken now still does.
      placed.push_back({&moved, resolved(moved.m_from), resolved(parentOf(moved.m_from)),
                        resolved(parentOf(moved.m_to))});
    }
    std::vector<std::pair<const Keys*, Node*>> removals;
    for (const Keys& removed : m_theirsChanges.m_removed) {
      removals.emplace_back(&removed, resolved(parentOf(removed)));
    }
    // Has to come before the moves: vAddMerge looks up its parent by the path in BASE, which a
    // move of THEIRS can make unreachable.
    for (const SideChanges::Added& added : m_theirsChanges.m_added) {
      vAddMerge(added);
    }
    for (const Placed& move : placed) {
      vMoveMerge(*move.m_pMove, move.m_pNode, move.m_pParent, move.m_pNewParent);
    }
    for (const auto& [pRemoved, pParent] : removals) {
      vRemoveMerge(*pRemoved, pParent);
    }
    return std::move(m_conflicts);
  }

 private:
  // The node of OURS that a path of BASE leads to, through OURS' moves; null where OURS
  // removed it or a node above it.
  Node* resolved(const Keys& keys) const {
    Node* pNode = &m_ours;
    Keys prefix;
    for (const std::string& key : keys) {
      prefix.push_back(key);
      // A move of OURS takes over from the position reached so far. If OURS renamed a to x, the
      // path a, b jumps to x at its first key and then looks for b below x.
      if (const auto move = m_oursMoves.find(prefix); move != m_oursMoves.end()) {
        pNode = move->second->m_pNode;
      } else if (m_oursRemoved.count(prefix) > 0 || (pNode = nodeAt(*pNode, {key})) == nullptr) {
        return nullptr;
      }
    }
    return pNode;
  }

  void vConflict(const Keys& keys, std::string sOurs, std::string sTheirs) {
    m_conflicts.push_back({sPathOf(keys), std::move(sOurs), std::move(sTheirs)});
  }

  void vTextsMerge(const SideChanges::Texts& texts) {
    Node* const pNode = resolved(texts.m_keys);
    struct Field {
      const char* m_sName;
      const std::string& (definition::Item::*m_get)() const;
      void (definition::Item::*m_set)(const std::string&);
    };
    static constexpr Field kFields[] = {
        {"id", &definition::Item::sIdGet, &definition::Item::vIdSet},
        {"name", &definition::Item::sNameGet, &definition::Item::vNameSet},
        {"description", &definition::Item::sDescriptionGet, &definition::Item::vDescriptionSet}};
    for (const Field& field : kFields) {
      const std::string& before = (texts.m_before.*field.m_get)();
      const std::string& wanted = (texts.m_after.*field.m_get)();
      // Each text is merged by itself. Suppose THEIRS turned "Rot" into "Red": if OURS still has
      // "Rot" it becomes "Red", if OURS has "Red" too nothing happens, and if OURS has "Rouge"
      // that stays and a conflict is noted.
      if (before == wanted) {
        continue;
      }
      const std::string sTheirs = "set " + std::string(field.m_sName) + ' ' + sQuoted(wanted);
      if (pNode == nullptr) {
        vConflict(texts.m_keys, "removed it", sTheirs);
        continue;
      }
      const std::string& now = (pNode->item().*field.m_get)();
      if (now == wanted) {
        continue;
      }
      if (now != before) {
        vConflict(texts.m_keys, "set " + std::string(field.m_sName) + ' ' + sQuoted(now), sTheirs);
        continue;
      }
      (pNode->item().*field.m_set)(wanted);
    }
  }

  void vAddMerge(const SideChanges::Added& added) {
    Node* const pParent = resolved(parentOf(added.m_keys));
    if (pParent == nullptr) {
      vConflict(added.m_keys, "removed its parent", "added it");
      return;
    }
    const std::string& key = added.m_keys.back();
    if (const auto entry = pParent->children().find(key); entry != pParent->children().end()) {
      // Equal subtrees mean that both sides made the same add, which needs no action.
      if (!boSubtreesEqual(entry->second, *added.m_pNode)) {
        vConflict(added.m_keys, "put another node there", "added it");
      }
      return;
    }
    // Takes the subtree out of THEIRS' tree, which is why that tree must be changeable and is no
    // longer complete afterwards.
    definition::nodeChildMove(*added.m_pParent, key, *pParent, key);
  }

  void vMoveMerge(const SideChanges::Moved& moved, Node* pNode, Node* pParent, Node* pNewParent) {
    const std::string sTheirs = "moved it to " + sPathOf(moved.m_to);
    if (pNode == nullptr) {
      vConflict(moved.m_from, "removed it", sTheirs);
      return;
    }
    if (const auto ours = m_oursMoves.find(moved.m_from); ours != m_oursMoves.end()) {
      const SideChanges::Moved& oursMove = *ours->second;
      // Compares the parent nodes, not their paths: OURS may have moved the parent as well, so one
      // place can have two different paths.
      if (oursMove.m_to.back() != moved.m_to.back() ||
          nodeAt(m_ours, parentOf(oursMove.m_to)) != pNewParent) {
        vConflict(moved.m_from, "moved it to " + sPathOf(oursMove.m_to), sTheirs);
      }
      return;
    }
    if (pNewParent == nullptr) {
      vConflict(moved.m_from, "removed " + sPathOf(parentOf(moved.m_to)), sTheirs);
      return;
    }
    try {
      // `pParent` is not null here: OURS has no move for this path, so `pNode` was found by
      // stepping down from that parent.
      definition::nodeChildMove(*pParent, moved.m_from.back(), *pNewParent, moved.m_to.back());
    } catch (const definition::DuplicateKeyError&) {
      vConflict(moved.m_from, "put another node at " + sPathOf(moved.m_to), sTheirs);
    } catch (const definition::MoveIntoSubtreeError&) {
      vConflict(moved.m_from, "moved " + sPathOf(parentOf(moved.m_to)) + " into it", sTheirs);
    }
  }

  void vRemoveMerge(const Keys& removed, Node* pParent) {
    Node* const pNode = pParent == nullptr ? nullptr : nodeAt(*pParent, {removed.back()});
    if (pNode == nullptr || m_oursRemoved.count(removed) > 0) {
      return;  // removed on both sides, or below a node that OURS removed
    }
    for (const auto& [from, pMove] : m_oursMoves) {
      // Tests whether OURS moved something from the removed path or from below it. The size test
      // keeps std::equal from reading past the end of `from`. Whole keys are compared, so removing
      // a covers a, b but not ab.
      if (from.size() >= removed.size() &&
          std::equal(removed.begin(), removed.end(), from.begin())) {
        vConflict(removed, "moved " + sPathOf(from) + " to " + sPathOf(pMove->m_to), "removed it");
        return;
      }
    }
    // A removal must not discard work of OURS, so one touched node anywhere in the subtree keeps
    // all of it. Nodes that OURS merely removed below it are not in m_touched and do not stand in
    // the way.
    for (definition::TreeWalk walk(*pNode); walk.boNext();) {
      if (walk.step().m_event == definition::TreeWalk::Event::kEnter &&
          m_touched.count(walk.step().m_pNode) > 0) {
        vConflict(removed, "changed it or a node below it", "removed it");
        return;
      }
    }
    definition::boChildRemove(*pParent, removed.back());
  }

  Node& m_ours;
  SideChanges m_oursChanges;
  SideChanges m_theirsChanges;
  std::map<Keys, const SideChanges::Moved*> m_oursMoves;  // by the path in BASE
  std::set<Keys> m_oursRemoved;
  // Matched by address, which also works for nodes whose path in OURS differs from the one in
  // BASE.
  std::unordered_set<const Node*> m_touched;  // nodes of OURS that OURS changed, added, moved
  std::vector<MergeConflict> m_conflicts;
};

}  // namespace

std::vector<MergeConflict> treeMerge(const Node& base, Node& ours, Node& theirs) {
  return Merger(base, ours, theirs).conflicts();
}

}  // namespace kal::tools
