// Which node records a tree has removed, and when: for each address a removed node had,
// the number of the removal that took it (removals are numbered from 1 in the order they
// are made). An address removed again takes the newer number, so the log holds one entry
// an address the tree's nodes ever had, which is about the tree's peak size. With it a host
// that keeps node pointers tells a pointer to a removed record from one to a record made
// at the same address later: the pointer was taken after removal N, and a number above N
// means its record is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kal::native {

class RemovalLog {
 public:
  // Makes room for `count` more addresses, so that the next `count` records cannot fail.
  // Throws std::bad_alloc, changing nothing.
  void vReserve(std::size_t count);

  // Notes that removal `removal` took `pAddress`. REQUIRES: room was reserved for it.
  void vRecord(const void* pAddress, std::uint64_t removal) noexcept;

  // The number of the last removal that took `pAddress`; 0 when none did.
  std::uint64_t removalOf(const void* pAddress) const noexcept;

 private:
  struct Slot {
    std::uintptr_t m_address = 0;  // 0: free
    std::uint64_t m_removal = 0;
  };

  std::size_t slotOf(std::uintptr_t address) const noexcept;

  // Open addressing with linear probing; the size is 0 or a power of two, at most three
  // quarters used.
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
  int m_shift = 64;  // 64 less the bits of a slot's index
};

}  // namespace kal::native
