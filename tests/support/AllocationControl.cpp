/*
 * Replaces the global operator new and delete with versions that share one allocating function and
 * one hook for frees, both driven by thread-local counters. While a thread is armed, its
 * allocations are numbered and the chosen one throws, and frees lower the count of held blocks.
 * Arming resets the counters but disarming only stops them, so the figures can still be read
 * afterwards. The two helpers at the end build on this to count the allocations of some work, or
 * to rerun it with a later allocation failing each time.
 */
#include "support/AllocationControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool tl_armed = false;
thread_local std::size_t tl_count = 0;
thread_local std::size_t tl_failAt = 0;
// Signed, because freeing a block while armed that was allocated before arming takes it below
// zero.
thread_local std::ptrdiff_t tl_held = 0;

// Windows has no aligned_alloc: its aligned blocks come from and go back to its own pair.
#ifdef _WIN32
void* pAlignedAllocate(std::size_t size, std::size_t alignment) {
  return _aligned_malloc(size, alignment);
}
void vAlignedFree(void* p) {
  _aligned_free(p);
}
#else
void* pAlignedAllocate(std::size_t size, std::size_t alignment) {
  // std::aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
  // bytes at alignment 64 become 163 / 64 * 64 = 128.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void vAlignedFree(void* p) {
  std::free(p);
}
#endif

void* pAllocate(std::size_t size, std::size_t alignment) {
  if (tl_armed) {
    ++tl_count;
    // The failing request is counted too, and only that one fails: with tl_failAt 3 the third
    // throws and the fourth goes through. Counts here start at 1, so 0 never matches.
    if (tl_count == tl_failAt) {
      throw std::bad_alloc();
    }
  }
  // malloc(0) may return null, which would be taken for exhausted memory below.
  if (size == 0) {
    size = 1;
  }
  void* p = alignment <= alignof(std::max_align_t) ? std::malloc(size)
                                                   : pAlignedAllocate(size, alignment);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  if (tl_armed) {
    ++tl_held;
  }
  return p;
}

void vFreed(void* p) noexcept {
  if (tl_armed && p != nullptr) {
    --tl_held;
  }
}

void* pAllocateNoThrow(std::size_t size, std::size_t alignment) noexcept {
  // An exception leaving a noexcept function would end the program, so here an injected failure
  // becomes the null that nothrow callers test for.
  try {
    return pAllocate(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

constexpr std::size_t kDefault = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
  return pAllocate(size, kDefault);
}
void* operator new[](std::size_t size) {
  return pAllocate(size, kDefault);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return pAllocateNoThrow(size, kDefault);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return pAllocateNoThrow(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return pAllocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return pAllocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return pAllocateNoThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return pAllocateNoThrow(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
  vFreed(p);
  std::free(p);
}
void operator delete[](void* p) noexcept {
  vFreed(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  vFreed(p);
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  vFreed(p);
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  vFreed(p);
  vAlignedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  vFreed(p);
  vAlignedFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  vFreed(p);
  vAlignedFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  vFreed(p);
  vAlignedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  vFreed(p);
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  vFreed(p);
  std::free(p);
}

namespace kal::test {

void AllocationControl::vArm(std::size_t failAt) {
  tl_count = 0;
  tl_held = 0;
  tl_failAt = failAt;
  tl_armed = true;
}

std::size_t AllocationControl::countDisarm() {
  tl_armed = false;
  return tl_count;
}

std::ptrdiff_t AllocationControl::heldGet() {
  return tl_held;
}

std::size_t allocationsCount(const std::function<void()>& work) {
  AllocationControl::vArm();
  try {
    work();
  } catch (...) {
    // Disarms before rethrowing, so that the caller's later allocations are not counted.
    AllocationControl::countDisarm();
    throw;
  }
  return AllocationControl::countDisarm();
}

std::size_t allocationFailuresSweep(const std::function<void()>& attempt,
                                    const std::function<void(std::size_t)>& verify) {
  // With an attempt that makes two allocations, runs 1 and 2 fail, and run 3 completes with a
  // count of 2, which is returned.
  for (std::size_t failAt = 1;; ++failAt) {
    AllocationControl::vArm(failAt);
    bool failed = false;
    try {
      attempt();
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    // Comes before the expectation and verify, whose own allocations must be neither counted nor
    // failed.
    const std::size_t count = AllocationControl::countDisarm();
    if (!failed) {
      EXPECT_LT(count, failAt) << "a failed allocation was swallowed";
      return count;
    }
    verify(failAt);
  }
}

}  // namespace kal::test
