// An index from identifier to node over one tree, behind kal_node_find: the tree's nodes
// in breadth-first order, each level in key order (the order of Node::pNodeByIdGet), with
// a hash table from identifier to the nodes that carry it.
//
// It is built lazily and only as far as finds need it: a find from the root looks the
// identifier up among the nodes in the table, then puts the nodes taken but not yet hashed
// into the table in order until one carries it, and then takes more nodes in breadth-first
// order, comparing each as the plain search does and leaving its hashing to a later find,
// until one carries it or the tree ends. So no find visits more nodes than the plain search
// would, and once the whole tree is in the table a find is a lookup.
// The first match in breadth-first order is the answer for every start node: the order of
// a subtree is the tree's order restricted to the subtree. A find from an inner node uses
// the index once the whole tree is in the table, testing the candidates' ancestry through
// their parents' positions, and is the plain search from that node before then.
//
// The index knows nothing of changes: the caller passes the tree's change count, and an
// index built at another count is dropped before it is used. It keeps its storage for the
// next build, so that a build after a change allocates nothing while the tree has not grown,
// and drops the table's content at once (a generation a build). It takes 16 bytes a node
// taken and 16 to 32 an identifier (12 a slot, at most three quarters used). A find that
// fails (out of memory) releases it.
//
// Finds run on any number of threads at once, none of them during a change of the tree (the
// tree's guard sees to that). Building takes the index's lock; once the whole tree is taken
// and hashed, the index is published as ready for its change count, and finds at that count
// read it without the lock, since nothing writes it until the count moves.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "definition/Node.h"

namespace kal::native {

class IdIndex {
 public:
  // The first node, `start` itself or below it breadth-first, whose identifier equals
  // `sId`; null when none does. `root` is the root of the tree `start` is in, `changes`
  // the tree's change count.
  kal::definition::Node* pFind(kal::definition::Node& root, kal::definition::Node& start,
                               std::string_view sId, std::uint64_t changes);

 private:
  using Position = std::uint32_t;
  static constexpr Position kNone = UINT32_MAX;

  // A node taken, with the position of its parent (the root's is its own) and of the next
  // node with the same identifier; that list is a ring, from the last back to the first.
  struct Entry {
    kal::definition::Node* m_pNode;
    Position m_parent;
    Position m_nextSameId;
  };

  // One identifier: its hash and the last node taken that carries it; a slot of another
  // generation than the index's is free.
  struct Slot {
    std::uint32_t m_hash = 0;
    Position m_last = kNone;
    std::uint32_t m_generation = 0;
  };

  // The answer of a find from an inner node, once the whole tree is taken; none when the
  // candidates' ancestry takes too many steps to test.
  struct Answer {
    bool m_boFound;
    kal::definition::Node* m_pNode;
  };

  // A find in the ready index, which it only reads.
  kal::definition::Node* pLookup(kal::definition::Node& start, std::string_view sId,
                                 std::uint32_t hash) const;
  // A find that builds the index as far as it needs. REQUIRES: the lock is held.
  kal::definition::Node* pBuild(kal::definition::Node& root, kal::definition::Node& start,
                                std::string_view sId, std::uint32_t hash);
  void vRestart(kal::definition::Node& root, std::uint64_t changes);
  void vDrop() noexcept;
  bool boComplete() const noexcept { return m_expanded == m_order.size(); }
  // Takes nodes until one carrying `sId` is taken; its position, or kNone at the tree's end.
  Position takeUntil(std::string_view sId);
  void vTake(kal::definition::Node& node, Position parent);
  // Puts the nodes taken but not yet hashed into the table, in order, until one carrying `*pId`
  // (hash `hash`) is in; its position, or kNone when none of them carries it. A null `pId`
  // hashes them all.
  Position pendingHashUntil(const std::string_view* pId, std::uint32_t hash);
  void vSlotsGrow(std::size_t size);
  void vSlotFill(Position position, std::uint32_t hash) noexcept;
  Position lastOf(std::string_view sId, std::uint32_t hash) const noexcept;
  Answer below(const kal::definition::Node& start, std::string_view sId,
               std::uint32_t hash) const noexcept;
  const std::string& idAt(Position position) const noexcept;

  std::vector<Entry> m_order;
  std::size_t m_hashed = 0;   // the nodes of m_order in the table
  std::vector<Slot> m_slots;  // open addressing; 0 or a power of two, at most 3/4 used
  std::size_t m_slotsUsed = 0;
  // Nodes of m_order whose children are all taken; the next child of the one after them.
  std::size_t m_expanded = 0;
  kal::definition::Node::Children::const_iterator m_nextChild;
  std::uint64_t m_changes = 0;
  std::uint32_t m_generation = 0;  // of the live slots; 0 is never live
  bool m_boBuilt = false;          // for the tree at m_changes, as far as m_order reaches
  std::mutex m_lock;               // over building
  // 1 + the change count at which the whole tree is in the table; read without the lock.
  std::atomic<std::uint64_t> m_readyAt{0};
};

}  // namespace kal::native
