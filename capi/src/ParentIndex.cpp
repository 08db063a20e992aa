/*
 * Answers where a node sits in its tree from a hash table keyed by the node's address. A lookup
 * takes the mutex, compares change counts and, when the table is stale, walks the tree twice: once
 * to size the table, once to fill it. After that, single entries are put or erased as the tree
 * changes; these updates take no lock, so no lookup may run beside them. When memory runs out, the
 * table is left unbuilt or dropped, and a later lookup builds it again.
 */
#include "ParentIndex.h"

#include <bit>
#include <new>
#include <utility>

#include "definition/TreeWalk.h"

namespace kal::native {

using kal::definition::Node;
using kal::definition::TreeWalk;

ParentIndex::Entry ParentIndex::entryOf(Node& root, const Node& node, std::uint64_t changes) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (!boCurrent(changes)) {
    vBuild(root);
    m_changes = changes;
  }
  const Slot& slot = m_slots[slotFind(&node)];
  // The root is never put into the table, so its search ends at a free slot and gives the empty
  // entry.
  return slot.m_pNode != nullptr ? slot.m_entry : Entry{};
}

void ParentIndex::vPlaced(Node& parent, std::string_view sKey) noexcept {
  const auto entry = parent.children().find(sKey);
  if (entry == parent.children().end()) {
    return;
  }
  try {
    vReserve(m_used + 1);
  } catch (const std::bad_alloc&) {
    vDrop();
    return;
  }
  vPut(&entry->second, Entry{&parent, &entry->first});
}

void ParentIndex::vRemoved(const std::vector<const Node*>& nodes) noexcept {
  // The pointers serve as addresses to look up and are not dereferenced, so the nodes may already
  // be destroyed.
  for (const Node* pNode : nodes) {
    vErase(pNode);
  }
}

void ParentIndex::vBuild(Node& root) {
  vDrop();
  std::size_t nodes = 0;
  for (TreeWalk walk(root); walk.boNext();) {
    nodes += walk.step().m_event == TreeWalk::Event::kEnter ? 1 : 0;
  }
  // The count includes the root, which gets no entry. Even a tree of one node therefore gets 64
  // slots, and slotFind has a table to probe.
  vReserve(nodes);
  for (TreeWalk walk(root); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event == TreeWalk::Event::kEnter && step.m_depth > 0) {
      // The walk only reads; the table hands the parent out for changes.
      vPut(step.m_pNode, Entry{const_cast<Node*>(walk.pParentGet()), step.m_pKey});
    }
  }
  m_boBuilt = true;
}

void ParentIndex::vDrop() noexcept {
  m_boBuilt = false;
  std::vector<Slot>().swap(m_slots);
  m_used = 0;
  m_shift = 64;
}

void ParentIndex::vReserve(std::size_t count) {
  if (4 * count <= 3 * m_slots.size()) {
    return;
  }
  // Keeps the table at most three quarters used. With 64 slots, 48 entries still fit (192 <= 192);
  // 49 give 49 + 16 + 1 = 66, rounded up to 128. The new slots are allocated before any member
  // changes, so a throw leaves the old table whole.
  const std::size_t size = std::bit_ceil(count + count / 3 + 1);
  std::vector<Slot> slots(size < 64 ? 64 : size);
  std::swap(slots, m_slots);
  m_shift = 64 - std::countr_zero(m_slots.size());
  m_used = 0;
  for (const Slot& slot : slots) {
    if (slot.m_pNode != nullptr) {
      vPut(slot.m_pNode, slot.m_entry);
    }
  }
}

void ParentIndex::vPut(const Node* pNode, Entry entry) noexcept {
  Slot& slot = m_slots[slotFind(pNode)];
  m_used += slot.m_pNode == nullptr ? 1 : 0;
  slot = {pNode, entry};
}

void ParentIndex::vErase(const Node* pNode) noexcept {
  if (m_slots.empty()) {
    return;
  }
  std::size_t hole = slotFind(pNode);
  if (m_slots[hole].m_pNode == nullptr) {
    return;
  }
  m_slots[hole] = {};
  --m_used;
  // Entries after the hole that probed past it move back into it, so that every entry stays
  // reachable from its home slot without a free slot in between.
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t index = (hole + 1) & mask; m_slots[index].m_pNode != nullptr;
       index = (index + 1) & mask) {
    const std::size_t home = homeOf(m_slots[index].m_pNode);
    // Whether `home` lies cyclically in (hole, index]: then the entry stays.
    const bool boStays =
        hole < index ? (home > hole && home <= index) : (home > hole || home <= index);
    // With 64 slots, the hole at 62 and an entry at 1, a home of 60 moves the entry into the hole,
    // while a home of 63 lets it stay.
    if (!boStays) {
      m_slots[hole] = m_slots[index];
      m_slots[index] = {};
      hole = index;
    }
  }
}

std::size_t ParentIndex::slotFind(const Node* pNode) const noexcept {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t index = homeOf(pNode);
  // Ends because at least a quarter of the slots are free. REQUIRES: a table that is not empty.
  while (m_slots[index].m_pNode != nullptr && m_slots[index].m_pNode != pNode) {
    index = (index + 1) & mask;
  }
  return index;
}

std::size_t ParentIndex::homeOf(const Node* pNode) const noexcept {
  // Fibonacci hashing: records are aligned, so their low bits say little.
  return static_cast<std::size_t>(
      (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pNode)) * 0x9E3779B97F4A7C15u) >>
      m_shift);
}

}  // namespace kal::native
