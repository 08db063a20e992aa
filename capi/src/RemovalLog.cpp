/*
 * Maps addresses to removal numbers in a hash table probed linearly, with the slots wrapping at a
 * power of two. Only vReserve allocates, refilling the larger table through vRecord, so it must
 * run before vRecord, which does not check for room. Both probe loops end because a quarter of the
 * slots stays free.
 */
#include "RemovalLog.h"

#include <bit>
#include <utility>

namespace kal::native {

std::size_t RemovalLog::slotOf(std::uintptr_t address) const noexcept {
  // Fibonacci hashing: records are aligned, so their low bits say little.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(address) * 0x9E3779B97F4A7C15u) >>
                                  m_shift);
}

void RemovalLog::vReserve(std::size_t count) {
  const std::size_t needed = m_used + count;
  if (4 * needed <= 3 * m_slots.size()) {
    return;
  }
  // With 64 slots, 48 addresses still fit; 49 give 49 + 16 + 1 = 66, rounded up to 128 slots and a
  // shift of 57.
  const std::size_t size = std::bit_ceil(needed + needed / 3 + 1);
  std::vector<Slot> slots(size < 64 ? 64 : size);
  std::swap(slots, m_slots);
  m_shift = 64 - std::countr_zero(m_slots.size());
  m_used = 0;
  for (const Slot& slot : slots) {
    if (slot.m_address != 0) {
      vRecord(reinterpret_cast<const void*>(slot.m_address), slot.m_removal);
    }
  }
}

void RemovalLog::vRecord(const void* pAddress, std::uint64_t removal) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(pAddress);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t index = slotOf(address);; index = (index + 1) & mask) {
    Slot& slot = m_slots[index];
    if (slot.m_address == address || slot.m_address == 0) {
      m_used += slot.m_address == 0 ? 1 : 0;
      slot = {address, removal};
      return;
    }
  }
}

std::uint64_t RemovalLog::removalOf(const void* pAddress) const noexcept {
  // Without a table m_shift is still 64, and shifting a 64-bit value by 64 is undefined, so slotOf
  // must not run.
  if (m_slots.empty()) {
    return 0;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(pAddress);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t index = slotOf(address);; index = (index + 1) & mask) {
    const Slot& slot = m_slots[index];
    if (slot.m_address == address) {
      return slot.m_removal;
    }
    if (slot.m_address == 0) {
      return 0;
    }
  }
}

}  // namespace kal::native
