#include "IdIndex.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace kal::native {

namespace {

using kal::definition::Node;

std::uint32_t hashOf(std::string_view sId) noexcept {
  const std::uint64_t hash = std::hash<std::string_view>{}(sId);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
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
  try {
    if (!m_boBuilt || m_changes != changes) {
      vRestart(root, changes);
    }
    if (&start != &root) {
      if (boComplete()) {
        if (const Answer answer = below(start, sId, hash); answer.m_boFound) {
          return answer.m_pNode;
        }
      }
      return start.pNodeByIdGet(sId);
    }
    if (const Position last = lastOf(sId, hash); last != kNone) {
      return m_order[m_order[last].m_nextSameId].m_pNode;
    }
    const Position taken = takeUntil(sId, hash);
    return taken != kNone ? m_order[taken].m_pNode : nullptr;
  } catch (...) {
    vDrop();  // what was taken before the failure may be incomplete
    throw;
  }
}

void IdIndex::vRestart(Node& root, std::uint64_t changes) {
  vDrop();
  vTake(root, 0, hashOf(root.item().sIdGet()));
  m_expanded = 0;
  m_nextChild = root.children().begin();
  m_changes = changes;
  m_boBuilt = true;
}

void IdIndex::vDrop() noexcept {
  m_boBuilt = false;
  m_order = {};
  m_slots = {};
  m_slotsUsed = 0;
}

IdIndex::Position IdIndex::takeUntil(std::string_view sId, std::uint32_t hash) {
  while (m_expanded < m_order.size()) {
    const Node::Children& children = m_order[m_expanded].m_pNode->children();
    while (m_nextChild != children.end()) {
      // The model hands children out read-only; a find hands them to the host to change.
      Node& child = const_cast<Node&>(m_nextChild->second);
      const std::string& sChildId = child.item().sIdGet();
      const std::uint32_t childHash = hashOf(sChildId);
      vTake(child, static_cast<Position>(m_expanded), childHash);
      ++m_nextChild;
      if (childHash == hash && sChildId == sId) {
        return static_cast<Position>(m_order.size() - 1);
      }
    }
    if (++m_expanded < m_order.size()) {
      m_nextChild = m_order[m_expanded].m_pNode->children().begin();
    }
  }
  return kNone;
}

void IdIndex::vTake(Node& node, Position parent, std::uint32_t hash) {
  if (m_order.size() >= kNone) {
    throw std::length_error("more nodes than the identifier index holds");
  }
  if (4 * (m_slotsUsed + 1) > 3 * m_slots.size()) {
    vSlotsGrow();
  }
  const auto position = static_cast<Position>(m_order.size());
  m_order.push_back({&node, parent, position});
  vSlotFill(position, hash);
}

void IdIndex::vSlotsGrow() {
  std::vector<Slot> slots(m_slots.empty() ? kSlotsLeast : 2 * m_slots.size());
  slots.swap(m_slots);
  for (const Slot& slot : slots) {
    if (slot.m_last != kNone) {
      // Only the last node of each identifier has a slot; the ring keeps the rest.
      const std::size_t mask = m_slots.size() - 1;
      std::size_t index = slot.m_hash & mask;
      while (m_slots[index].m_last != kNone) {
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
    if (slot.m_last == kNone) {
      slot = {hash, position};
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
    if (slot.m_last == kNone) {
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
