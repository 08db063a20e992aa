// The tree behind kal_tree: its root node and what the C interface keeps about the tree.
//
// - Its state, one word: the calls reading it right now (from any number of threads), the
//   writers alive on it, whether a load (a reader) runs on it, and whether a change runs.
//   Every entry that touches the tree's records goes through one of the guards below:
//     ReadUse    a call that reads the tree: admitted unless a change runs;
//     ChangeUse  a call that changes it (a text set, an add, a remove, a move, a load by
//                file name, the merge of a reader): admitted only when nothing else uses the
//                tree, neither another call nor a writer nor, outside the merge, a reader;
//     LoadState / SaveState  a reader's or a writer's life on the tree.
//   What is not admitted throws TreeBusyError and touches nothing, so a change racing any
//   other call is refused rather than run over it, and nothing waits.
// - A change count: every change counts once it is admitted, the merge of a load included,
//   before it changes anything. A walk refuses to go on, and the identifier index is
//   dropped, when the count has moved. Read under a guard, written under ChangeUse.
// - The removals: how many were made, and the removal log of the node addresses they took,
//   so that a host can tell whether a node pointer it keeps still has its record. Nothing
//   else takes a node out of a tree: a load merges by key and a move keeps every address.
// - The identifier index behind kal_node_find, shared by the finds of every thread, and the
//   parent table behind the calls that need a node's parent.
#pragma once

#include <atomic>
#include <cstdint>

#include "Failure.h"
#include "IdIndex.h"
#include "KalDefinitionNative.h"
#include "ParentIndex.h"
#include "RemovalLog.h"
#include "definition/Node.h"

namespace kal::native {

struct Tree {
  // The bits of m_state.
  static constexpr std::uint64_t kReadOne = 1;  // bits 0-31: reading calls
  static constexpr std::uint64_t kReadMask = 0xFFFF'FFFFu;
  static constexpr std::uint64_t kWriterOne = std::uint64_t{1} << 32;  // bits 32-61: writers
  static constexpr std::uint64_t kWriterMask = std::uint64_t{0x3FFF'FFFF} << 32;
  static constexpr std::uint64_t kLoading = std::uint64_t{1} << 62;
  static constexpr std::uint64_t kChanging = std::uint64_t{1} << 63;

  kal::definition::Node m_root;
  std::atomic<std::uint64_t> m_state{0};
  std::uint64_t m_changes = 0;               // changes admitted
  std::atomic<std::uint64_t> m_removals{0};  // subtrees removed from it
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

// The tree of an item that may be free-standing (null).
inline const Tree* sourceTreeOf(const kal_tree* tree) {
  return tree != nullptr ? &treeOf(tree) : nullptr;
}

// A call reading the tree, for its length. `tree` may be null (a free-standing item): then
// it guards nothing.
class ReadUse {
 public:
  explicit ReadUse(const Tree* tree) : m_tree(const_cast<Tree*>(tree)) {
    if (m_tree != nullptr && (m_tree->m_state.fetch_add(Tree::kReadOne, std::memory_order_acquire) &
                              Tree::kChanging) != 0) {
      m_tree->m_state.fetch_sub(Tree::kReadOne, std::memory_order_release);
      throw TreeBusyError(TreeBusyError::Cause::kChanging);
    }
  }
  ReadUse(const ReadUse&) = delete;
  ReadUse& operator=(const ReadUse&) = delete;
  ~ReadUse() {
    if (m_tree != nullptr) {
      m_tree->m_state.fetch_sub(Tree::kReadOne, std::memory_order_release);
    }
  }

 private:
  Tree* m_tree;
};

// A change of the tree, for its length, counted as it is admitted. `tree` may be null (a
// free-standing item). `loading`: the merge of the load that runs on the tree, which only
// that load's reader makes.
class ChangeUse {
 public:
  explicit ChangeUse(Tree* tree, bool boMerge = false) : m_tree(tree) {
    if (m_tree == nullptr) {
      return;
    }
    std::uint64_t expected = boMerge ? Tree::kLoading : 0;
    if (!m_tree->m_state.compare_exchange_strong(expected, expected | Tree::kChanging,
                                                 std::memory_order_acquire)) {
      throw TreeBusyError(causeOf(expected));
    }
    ++m_tree->m_changes;
  }
  ChangeUse(const ChangeUse&) = delete;
  ChangeUse& operator=(const ChangeUse&) = delete;
  ~ChangeUse() {
    if (m_tree != nullptr) {
      m_tree->m_state.fetch_and(~Tree::kChanging, std::memory_order_release);
    }
  }

  // Why a tree in `state` cannot take a change, or begin a load or a save.
  static TreeBusyError::Cause causeOf(std::uint64_t state) noexcept {
    if ((state & (Tree::kLoading | Tree::kWriterMask)) != 0) {
      return TreeBusyError::Cause::kStream;
    }
    return TreeBusyError::Cause::kOtherCall;
  }

 private:
  Tree* m_tree;
};

// A change admitted as ChangeUse admits it that knows what it does to the parents: the parent
// table, when it was current before the change or was built during it, takes the change in
// and stays current.
class ParentsKeep {
 public:
  explicit ParentsKeep(Tree& tree)
      : m_change(&tree), m_tree(tree), m_boCurrent(tree.m_parents.boCurrent(tree.m_changes - 1)) {}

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
  const ChangeUse m_change;
  Tree& m_tree;
  bool m_boCurrent;
};

// A load (a reader) or a save (a writer) on the tree, from its creation to its destruction.
// A load begins only on a tree without another load, a writer or a change; a save only on a
// tree without a load or a change. Either refuses every change but the load's own merge.
class StreamState {
 public:
  enum class Kind { kLoad, kSave };

  StreamState(Tree& tree, Kind kind) : m_tree(tree), m_kind(kind) {
    const std::uint64_t refused =
        Tree::kChanging | Tree::kLoading | (kind == Kind::kLoad ? Tree::kWriterMask : 0);
    const std::uint64_t mark = kind == Kind::kLoad ? Tree::kLoading : Tree::kWriterOne;
    std::uint64_t state = m_tree.m_state.load(std::memory_order_relaxed);
    do {
      if ((state & refused) != 0) {
        throw TreeBusyError((state & Tree::kChanging) != 0 ? TreeBusyError::Cause::kChanging
                                                           : TreeBusyError::Cause::kStream);
      }
    } while (!m_tree.m_state.compare_exchange_weak(state, state + mark, std::memory_order_acquire,
                                                   std::memory_order_relaxed));
  }
  StreamState(const StreamState&) = delete;
  StreamState& operator=(const StreamState&) = delete;
  ~StreamState() {
    m_tree.m_state.fetch_sub(m_kind == Kind::kLoad ? Tree::kLoading : Tree::kWriterOne,
                             std::memory_order_release);
  }

 private:
  Tree& m_tree;
  Kind m_kind;
};

}  // namespace kal::native
