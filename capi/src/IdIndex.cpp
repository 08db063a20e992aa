#include "IdIndex.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace kal::native {

namespace {

using kal::definition::Node;

// Identifiers are short: eight bytes a multiply, the last bytes read as one word that may
// overlap the one before. The seed differs from process to process, so that a document cannot
// be made whose identifiers all meet in the table.
std::uint32_t hashOf(std::string_view sId) noexcept {
  static const std::uint64_t kSeed = std::random_device{}() | std::uint64_t{1} << 63;
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  const auto load = [](const char* p, std::size_t bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, bytes);
    return word;
  };
  const auto mix = [](std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
  };
  const char* p = sId.data();
  const std::size_t size = sId.size();
  std::uint64_t hash = kSeed ^ size;
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      hash = mix(hash, load(p + at, 8));
    }
    hash = mix(hash, load(p + size - 8, 8));
  } else if (size >= 4) {
    hash = mix(hash, load(p, 4) | load(p + size - 4, 4) << 32);
  } else if (size > 0) {
    const auto byte = [p](std::size_t at) {
      return static_cast<std::uint64_t>(std::uint8_t(p[at]));
    };
    hash = mix(hash, byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16);
  }
  hash *= kMultiplier;
  return static_cast<std::uint32_t>(hash >> 32);
}

// The steps up the parents that a find from an inner node may take testing candidates
// before it turns to the plain search: many nodes with one identifier, deep below the start.
constexpr std::size_t kAncestryStepsMost = std::size_t{1} << 16;

constexpr std::size_t kSlotsLeast = 64;

}  // namespace

Node* IdIndex::pFind(Node& root, Node& start, std::string_view sId, std::uint64_t changes) {
  if (start.item().sIdGet() == sId) {
    return &start;
  }
  const std::uint32_t hash = hashOf(sId);
  if (m_readyAt.load(std::memory_order_acquire) == changes + 1) {
    return pLookup(start, sId, hash);
  }
  const std::lock_guard lock(m_lock);
  try {
    if (!m_boBuilt || m_changes != changes) {
      vRestart(root, changes);
    }
    Node* const pFound = pBuild(root, start, sId, hash);
    if (boComplete()) {
      // The whole tree is taken: once it is all hashed, finds read the index without the lock.
      pendingHashUntil(nullptr, 0);
      m_readyAt.store(changes + 1, std::memory_order_release);
    }
    return pFound;
  } catch (...) {
    vDrop();  // what was taken before the failure may be incomplete
    throw;
  }
}

Node* IdIndex::pLookup(Node& start, std::string_view sId, std::uint32_t hash) const {
  if (&start == m_order[0].m_pNode) {
    const Position last = lastOf(sId, hash);
    return last != kNone ? m_order[m_order[last].m_nextSameId].m_pNode : nullptr;
  }
  if (const Answer answer = below(start, sId, hash); answer.m_boFound) {
    return answer.m_pNode;
  }
  return start.pNodeByIdGet(sId);
}

Node* IdIndex::pBuild(Node& root, Node& start, std::string_view sId, std::uint32_t hash) {
  if (&start != &root) {
    if (boComplete() && m_hashed == m_order.size()) {
      if (const Answer answer = below(start, sId, hash); answer.m_boFound) {
        return answer.m_pNode;
      }
    }
    return start.pNodeByIdGet(sId);
  }
  if (const Position last = lastOf(sId, hash); last != kNone) {
    return m_order[m_order[last].m_nextSameId].m_pNode;
  }
  Position found = pendingHashUntil(&sId, hash);
  if (found == kNone) {
    found = takeUntil(sId);
  }
  return found != kNone ? m_order[found].m_pNode : nullptr;
}

void IdIndex::vRestart(Node& root, std::uint64_t changes) {
  // The storage stays: a new generation frees every slot at once.
  m_boBuilt = false;
  m_order.clear();
  m_hashed = 0;
  m_slotsUsed = 0;
  if (++m_generation == 0) {
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
    m_generation = 1;
  }
  vTake(root, 0);
  m_expanded = 0;
  m_nextChild = root.children().begin();
  m_changes = changes;
  m_boBuilt = true;
}

void IdIndex::vDrop() noexcept {
  m_boBuilt = false;
  m_order = {};
  m_hashed = 0;
  m_slots = {};
  m_slotsUsed = 0;
}

IdIndex::Position IdIndex::takeUntil(std::string_view sId) {
  // As the plain search does, each node taken is compared with `sId` right away; hashing it
  // waits for a later find that needs it (pendingHashUntil), where it goes faster in blocks.
  while (m_expanded < m_order.size()) {
    const Node::Children& children = m_order[m_expanded].m_pNode->children();
    while (m_nextChild != children.end()) {
      // The model hands children out read-only; a find hands them to the host to change.
      Node& child = const_cast<Node&>(m_nextChild->second);
      vTake(child, static_cast<Position>(m_expanded));
      ++m_nextChild;
      if (child.item().sIdGet() == sId) {
        return static_cast<Position>(m_order.size() - 1);
      }
    }
    if (++m_expanded < m_order.size()) {
      m_nextChild = m_order[m_expanded].m_pNode->children().begin();
    }
  }
  return kNone;
}

void IdIndex::vTake(Node& node, Position parent) {
  if (m_order.size() >= kNone) {
    throw std::length_error("more nodes than the identifier index holds");
  }
  const auto position = static_cast<Position>(m_order.size());
  m_order.push_back({&node, parent, position});
}

IdIndex::Position IdIndex::pendingHashUntil(const std::string_view* pId, std::uint32_t hash) {
  const std::size_t end = m_order.size();
  if (m_hashed == end) {
    return kNone;
  }
  // Room for every pending node, as if each had an identifier of its own.
  std::size_t size = m_slots.empty() ? kSlotsLeast : m_slots.size();
  while (4 * (m_slotsUsed + end - m_hashed) > 3 * size) {
    size *= 2;
  }
  if (size != m_slots.size()) {
    vSlotsGrow(size);
  }
  // In blocks, so that the memory the texts and the slots are in is asked for ahead of use:
  // each node's record and text is a cache miss of its own in a large tree. The records of
  // the block after next, and the texts of the next, are fetched while a block is hashed.
  constexpr std::size_t kBlock = 16;
  const std::size_t mask = m_slots.size() - 1;
  std::uint32_t hashes[kBlock];
  while (m_hashed < end) {
    const std::size_t block = std::min(kBlock, end - m_hashed);
    for (std::size_t k = 0; k < block; ++k) {
      const std::size_t at = m_hashed + k;
      if (at + 2 * kBlock < end) {
        __builtin_prefetch(m_order[at + 2 * kBlock].m_pNode);
      }
      if (at + kBlock < end) {
        __builtin_prefetch(idAt(static_cast<Position>(at + kBlock)).data());
      }
      hashes[k] = hashOf(idAt(static_cast<Position>(at)));
      __builtin_prefetch(&m_slots[hashes[k] & mask]);
    }
    for (std::size_t k = 0; k < block; ++k) {
      const auto position = static_cast<Position>(m_hashed);
      vSlotFill(position, hashes[k]);
      ++m_hashed;
      if (pId != nullptr && hashes[k] == hash && idAt(position) == *pId) {
        return position;
      }
    }
  }
  return kNone;
}

void IdIndex::vSlotsGrow(std::size_t size) {
  std::vector<Slot> slots(size);
  slots.swap(m_slots);
  for (const Slot& slot : slots) {
    if (slot.m_generation == m_generation) {
      // Only the last node of each identifier has a slot; the ring keeps the rest.
      const std::size_t mask = m_slots.size() - 1;
      std::size_t index = slot.m_hash & mask;
      while (m_slots[index].m_generation == m_generation) {
        index = (index + 1) & mask;
      }
      m_slots[index] = slot;
    }
  }
}

void IdIndex::vSlotFill(Position position, std::uint32_t hash) noexcept {
  const std::string& sId = idAt(position);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
    Slot& slot = m_slots[index];
    if (slot.m_generation != m_generation) {
      slot = {hash, position, m_generation};
      ++m_slotsUsed;
      return;
    }
    if (slot.m_hash == hash && idAt(slot.m_last) == sId) {
      Entry& last = m_order[slot.m_last];
      m_order[position].m_nextSameId = last.m_nextSameId;
      last.m_nextSameId = position;
      slot.m_last = position;
      return;
    }
  }
}

IdIndex::Position IdIndex::lastOf(std::string_view sId, std::uint32_t hash) const noexcept {
  if (m_slots.empty()) {
    return kNone;
  }
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
    const Slot& slot = m_slots[index];
    if (slot.m_generation != m_generation) {
      return kNone;
    }
    if (slot.m_hash == hash && idAt(slot.m_last) == sId) {
      return slot.m_last;
    }
  }
}

IdIndex::Answer IdIndex::below(const Node& start, std::string_view sId,
                               std::uint32_t hash) const noexcept {
  const Position last = lastOf(sId, hash);
  if (last == kNone) {
    return {true, nullptr};
  }
  // The start's own position, among the nodes that share its identifier.
  const std::string& sStartId = start.item().sIdGet();
  const Position startLast = lastOf(sStartId, hashOf(sStartId));
  if (startLast == kNone) {
    return {false, nullptr};
  }
  std::size_t steps = 0;
  Position startAt = m_order[startLast].m_nextSameId;
  while (m_order[startAt].m_pNode != &start) {
    if (startAt == startLast || ++steps > kAncestryStepsMost) {
      return {false, nullptr};
    }
    startAt = m_order[startAt].m_nextSameId;
  }
  // Candidates come in breadth-first order; a descendant of the start comes after it, and
  // its parents lead back to it.
  for (Position candidate = m_order[last].m_nextSameId;;
       candidate = m_order[candidate].m_nextSameId) {
    Position up = candidate;
    while (up > startAt && steps <= kAncestryStepsMost) {
      up = m_order[up].m_parent;
      ++steps;
    }
    if (++steps > kAncestryStepsMost) {
      return {false, nullptr};
    }
    if (up == startAt) {
      return {true, m_order[candidate].m_pNode};
    }
    if (candidate == last) {
      return {true, nullptr};
    }
  }
}

const std::string& IdIndex::idAt(Position position) const noexcept {
  return m_order[position].m_pNode->item().sIdGet();
}

}  // namespace kal::native
