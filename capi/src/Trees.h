// The tree behind kal_tree: its root node and what the C interface keeps about the tree.
//
// - The stream load or save running on it: a change is refused while one runs, so that a
//   host callback of that load or save can never change what the reader or writer holds.
// - A change count: every call that may change the tree (a text set, an add, a remove, a
//   move, a load) counts once it is admitted, and a load counts again when it ends. A walk
//   refuses to go on, and the identifier index is dropped, when the count has moved.
// - The removals: how many were made, and the removal log of the node addresses they took,
//   so that a host can tell whether a node pointer it keeps still has its record. Nothing
//   else takes a node out of a tree: a load merges by key and a move keeps every address.
// - The identifier index behind kal_node_find, and the parent table behind the calls that
//   need a node's parent.
#pragma once

#include <cstdint>

#include "Failure.h"
#include "IdIndex.h"
#include "KalDefinitionNative.h"
#include "ParentIndex.h"
#include "RemovalLog.h"
#include "definition/Node.h"

namespace kal::native {

struct Tree {
  kal::definition::Node m_root;
  int m_streamUses = 0;          // stream loads and saves running on the tree
  std::uint64_t m_changes = 0;   // calls that may have changed it
  std::uint64_t m_removals = 0;  // subtrees removed from it
  RemovalLog m_removed;
  IdIndex m_index;
  ParentIndex m_parents;
};

inline Tree& treeOf(kal_tree* tree) {
  return *reinterpret_cast<Tree*>(tree);
}
inline const Tree& treeOf(const kal_tree* tree) {
  return *reinterpret_cast<const Tree*>(tree);
}
inline kal_tree* treePointer(Tree& tree) {
  return reinterpret_cast<kal_tree*>(&tree);
}

// Admits a change to `tree` and counts it: throws TreeBusyError, counting nothing, when a
// stream load or save runs on it. `tree` may be null (a free-standing item).
inline void vChangeAllow(Tree* tree) {
  if (tree != nullptr) {
    if (tree->m_streamUses > 0) {
      throw TreeBusyError();
    }
    ++tree->m_changes;
  }
}

// A change admitted as by vChangeAllow that knows what it does to the parents: the parent
// table, when it was current before the change or was built during it, takes the change in
// and stays current.
class ParentsKeep {
 public:
  explicit ParentsKeep(Tree& tree)
      : m_tree(admitted(tree)), m_boCurrent(tree.m_parents.boCurrent(tree.m_changes - 1)) {}

  // The entry of `node` in the table, built first when it is not current; the change then
  // keeps it. Throws std::bad_alloc, leaving no table.
  ParentIndex::Entry entryOf(const kal::definition::Node& node) {
    const ParentIndex::Entry entry = m_tree.m_parents.entryOf(
        m_tree.m_root, node, m_boCurrent ? m_tree.m_changes - 1 : m_tree.m_changes);
    m_boCurrent = true;
    return entry;
  }

  // After the change has been made: `update` tells the table what it did.
  template <class Update>
  void vMade(Update&& update) noexcept {
    if (m_boCurrent) {
      update(m_tree.m_parents);
      m_tree.m_parents.vKept(m_tree.m_changes);
    }
  }

 private:
  static Tree& admitted(Tree& tree) {
    vChangeAllow(&tree);
    return tree;
  }

  Tree& m_tree;
  bool m_boCurrent;
};

// Marks a stream load or save running on a tree for its lifetime. A load counts as a change
// once more when it ends: what a callback began reading during it must not go on over the
// tree the load has merged into.
class StreamUse {
 public:
  enum class Kind { kLoad, kSave };

  StreamUse(Tree& tree, Kind kind) noexcept : m_tree(tree), m_kind(kind) { ++m_tree.m_streamUses; }
  StreamUse(const StreamUse&) = delete;
  StreamUse& operator=(const StreamUse&) = delete;
  ~StreamUse() {
    --m_tree.m_streamUses;
    if (m_kind == Kind::kLoad) {
      ++m_tree.m_changes;
    }
  }

 private:
  Tree& m_tree;
  Kind m_kind;
};

}  // namespace kal::native
