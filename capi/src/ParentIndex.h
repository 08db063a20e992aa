// The parents of a tree's nodes, behind kal_node_parent, kal_node_key and kal_node_remove:
// node records do not know their parents, so a table from each node to its parent and its
// key in the parent sits beside the tree.
//
// It is built by one walk of the tree when first asked, and then kept as the tree changes by
// the calls that know what they change: adds, removals and moves update their entries, and a
// text set changes no parent. Any other change (a load, which merges nodes in) leaves it
// behind, and it is built anew when next asked. Whether it is current is told by the tree's
// change count: a call that keeps it moves it on to the count after its change. Keeping it
// never fails a call: an entry that cannot be made drops the table. An open-addressing table
// of 24-byte slots, at most three quarters used: 32 to 64 bytes a node once built. Threads:
// entryOf may run in any number of reading calls at once, a lock holding them to one at a
// time (the first of them may build the table); the updates run within a change, which runs
// alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "definition/Node.h"

namespace kal::native {

class ParentIndex {
 public:
  // Where a node is held; both null for the root.
  struct Entry {
    kal::definition::Node* m_pParent = nullptr;
    const std::string* m_pKey = nullptr;
  };

  // The entry of `node`, a node of the tree of `root` at change count `changes`; builds the
  // table first when it is not current. Throws std::bad_alloc, leaving no table.
  Entry entryOf(kal::definition::Node& root, const kal::definition::Node& node,
                std::uint64_t changes);

  // True when the table is current at `changes`: a change made now may keep it current.
  bool boCurrent(std::uint64_t changes) const noexcept { return m_boBuilt && m_changes == changes; }

  // The change just made is in the table: it is current at `changes`.
  void vKept(std::uint64_t changes) noexcept { m_changes = changes; }

  // A child was put into `parent`'s children under `sKey`, or moved there with its subtree.
  void vPlaced(kal::definition::Node& parent, std::string_view sKey) noexcept;

  // The nodes of a removed subtree are gone.
  void vRemoved(const std::vector<const kal::definition::Node*>& nodes) noexcept;

 private:
  struct Slot {
    const kal::definition::Node* m_pNode = nullptr;  // null: free
    Entry m_entry;
  };

  void vBuild(kal::definition::Node& root);
  void vDrop() noexcept;
  // Room for `count` entries in all. Throws std::bad_alloc, changing nothing.
  void vReserve(std::size_t count);
  // REQUIRES: room for one more entry.
  void vPut(const kal::definition::Node* pNode, Entry entry) noexcept;
  void vErase(const kal::definition::Node* pNode) noexcept;
  // The slot of `pNode`, or of the free slot where it would go.
  std::size_t slotFind(const kal::definition::Node* pNode) const noexcept;
  std::size_t homeOf(const kal::definition::Node* pNode) const noexcept;

  // Linear probing; the size is 0 or a power of two.
  std::mutex m_mutex;  // held by entryOf
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
  int m_shift = 64;  // 64 less the bits of a slot's index
  std::uint64_t m_changes = 0;
  bool m_boBuilt = false;
};

}  // namespace kal::native
