// Control over the global allocation functions for tests: count the allocations made on
// the calling thread and the blocks it still holds, and make the N-th allocation fail with
// std::bad_alloc.
#pragma once

#include <cstddef>
#include <functional>

namespace kal::test {

class AllocationControl {
 public:
  // Starts counting on this thread; the allocation numbered `failAt` (1-based) throws.
  // 0 never fails.
  static void vArm(std::size_t failAt = 0);
  // Stops counting and failing on this thread; returns the number of allocations made.
  static std::size_t countDisarm();
  // The blocks allocated on this thread between vArm and countDisarm less those freed in
  // that time: what the work still holds, when it frees no block it did not allocate.
  static std::ptrdiff_t heldGet();
};

// Counts the allocations `work` makes on this thread.
std::size_t allocationsCount(const std::function<void()>& work);

// Runs `attempt` once per allocation it makes, failing that allocation (1st, 2nd, ...),
// until a run completes without meeting a failure. After each failed run `verify` is
// called (outside the counting) with the index of the failed allocation. Returns the
// number of allocations of the run that completed.
std::size_t allocationFailuresSweep(const std::function<void()>& attempt,
                                    const std::function<void(std::size_t)>& verify);

}  // namespace kal::test
