/*
 * Tests handles that keep an object alive through a pointer-sized value. The tests follow a handle
 * from Alloc through conversion and retargeting to Free, counting live handles and collected
 * targets on the way. A parameterized suite combines the ways a handle can be dead with the
 * operations that must reject it. Further tests cover a Free that triggers another Free,
 * concurrent use, and how often the handle table grows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <ostream>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "System/Exceptions.h"
#include "System/GC.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "Tracked.h"
#include "support/AllocationControl.h"
#include "support/HostExpect.h"

namespace {

using kal::test::Tracked;
using System::gcnew;
using System::IntPtr;
using System::Object;
using System::Ref;
using System::Runtime::InteropServices::GCHandle;

constexpr const char* kNotInitialized = "Handle is not initialized.";

// Every test frees what it allocates, so the live count returns to where it started.
class GCHandleTest : public ::testing::Test {
 protected:
  // Comparing with the count at the start, not with zero, keeps a test independent of handles held
  // elsewhere in the process.
  void TearDown() override { EXPECT_EQ(GCHandle::LiveCount(), m_liveBefore); }

  // Targets made here report to m_collections, which the tests read as the number collected so
  // far.
  Ref<Tracked> tracked() { return gcnew<Tracked>(m_collections); }

  const std::size_t m_liveBefore = GCHandle::LiveCount();
  std::atomic<int> m_collections{0};
};

TEST_F(GCHandleTest, RoundTripsThroughAPointerSizedValue) {
  const Ref<Tracked> target = tracked();
  GCHandle handle = GCHandle::Alloc(target);
  EXPECT_TRUE(handle.get_IsAllocated());
  EXPECT_EQ(GCHandle::LiveCount(), m_liveBefore + 1);

  const IntPtr value = GCHandle::ToIntPtr(handle);
  EXPECT_NE(value, 0);
  EXPECT_EQ(static_cast<IntPtr>(handle), value);
  GCHandle restored = GCHandle::FromIntPtr(value);
  EXPECT_TRUE(restored == handle);
  EXPECT_TRUE(restored.get_Target() == Ref<Object>(target));

  const Ref<Tracked> replacement = tracked();
  // The restored handle is a second value for the same slot, so a target set through it is visible
  // through the first one.
  restored.set_Target(replacement);
  EXPECT_TRUE(handle.get_Target() == Ref<Object>(replacement)) << "both name one handle";

  restored.Free();
  // Free clears the value it is called on. The copy in handle keeps its old value and is stale
  // from here on.
  EXPECT_FALSE(restored.get_IsAllocated());
  EXPECT_EQ(GCHandle::ToIntPtr(restored), 0);
  EXPECT_EQ(GCHandle::LiveCount(), m_liveBefore);
}

TEST_F(GCHandleTest, HoldsANullTarget) {
  GCHandle handle = GCHandle::Alloc(nullptr);
  // A null target does not mean an unallocated handle; get_IsAllocated tells the two apart.
  EXPECT_TRUE(handle.get_IsAllocated());
  EXPECT_TRUE(handle.get_Target() == nullptr);
  handle.Free();
}

TEST_F(GCHandleTest, KeepsItsTargetAliveUntilFree) {
  Ref<Tracked> target = tracked();
  GCHandle handle = GCHandle::Alloc(target);
  // This drops the last reference outside the handle, so a count still at 0 shows that the handle
  // owns one.
  target = nullptr;
  EXPECT_EQ(m_collections, 0);
  EXPECT_TRUE(System::dynamic_ref_cast<Tracked>(handle.get_Target()) != nullptr);

  handle.Free();
  EXPECT_EQ(m_collections, 1);
}

TEST_F(GCHandleTest, SettingTheTargetReleasesThePreviousOne) {
  GCHandle handle = GCHandle::Alloc(tracked());
  handle.set_Target(tracked());
  // The handle held the sole reference to the first target, so replacing it collects that target
  // at once; Free then collects the second.
  EXPECT_EQ(m_collections, 1);
  handle.Free();
  EXPECT_EQ(m_collections, 2);
}

// A target whose collection frees another handle, as a native object holding a handle does.
class HandleOwner : public Object {
 public:
  explicit HandleOwner(GCHandle owned) : m_owned(owned) {}
  // Runs while the Free of another handle is releasing this object. If that Free still held a
  // non-recursive lock, this nested call would deadlock.
  ~HandleOwner() override { m_owned.Free(); }

 private:
  GCHandle m_owned;
};

TEST_F(GCHandleTest, FreeingMayCollectATargetThatFreesAHandle) {
  const Ref<Tracked> inner = tracked();
  // Two handles are live: the outer one and the one its target owns. A single Free of the outer
  // must bring both down.
  GCHandle outer = GCHandle::Alloc(gcnew<HandleOwner>(GCHandle::Alloc(inner)));
  EXPECT_EQ(GCHandle::LiveCount(), m_liveBefore + 2);
  outer.Free();
  EXPECT_EQ(GCHandle::LiveCount(), m_liveBefore);
}

// How a handle that must be rejected came about.
enum class DeadKind { Freed, StaleCopy, StaleCopyOfReusedSlot, NeverAllocated };

// The names are indexed by the enum's value, so their order must match DeadKind.
const char* kindName(DeadKind kind) {
  static const char* const kNames[] = {"Freed", "StaleCopy", "StaleCopyOfReusedSlot",
                                       "NeverAllocated"};
  return kNames[static_cast<int>(kind)];
}

void PrintTo(DeadKind kind, std::ostream* pOut) {
  *pOut << kindName(kind);
}

struct DeadUse {
  const char* name;
  // The handle is passed by value, so a use that clears it changes its own copy.
  std::function<void(GCHandle)> vUse;
};

// Test output names a case by its name.
void PrintTo(const DeadUse& c, std::ostream* pOut) {
  *pOut << c.name;
}

const DeadUse kDeadUses[] = {
    {"Free", [](GCHandle handle) { handle.Free(); }},
    {"GetTarget", [](GCHandle handle) { (void)handle.get_Target(); }},
    {"SetTarget", [](GCHandle handle) { handle.set_Target(nullptr); }},
    {"FromIntPtr", [](GCHandle handle) { (void)GCHandle::FromIntPtr(GCHandle::ToIntPtr(handle)); }},
};

// Adds the parameter through WithParamInterface because TestWithParam would bring in a second Test
// base beside the one in GCHandleTest.
class GCHandleDeadTest : public GCHandleTest,
                         public ::testing::WithParamInterface<std::tuple<DeadKind, DeadUse>> {};

TEST_P(GCHandleDeadTest, ThrowsInvalidOperationAndLeavesLiveHandlesAlone) {
  const auto& [kind, use] = GetParam();
  GCHandle dead;
  GCHandle reused;
  if (kind != DeadKind::NeverAllocated) {
    GCHandle original = GCHandle::Alloc(tracked());
    // Copied before Free, so it keeps the old nonzero value while original is cleared.
    const GCHandle copy = original;
    original.Free();
    dead = kind == DeadKind::Freed ? original : copy;
    if (kind == DeadKind::StaleCopyOfReusedSlot) {
      // Allocating right after a Free lets the table hand out the freed slot again; the stale copy
      // must still be rejected and must not reach the new target.
      reused = GCHandle::Alloc(tracked());
    }
  }
  // Counted after the setup, so a rejected operation that still freed or allocated something shows
  // up below.
  const std::size_t live = GCHandle::LiveCount();

  EXPECT_THROW_MSG(use.vUse(dead), System::InvalidOperationException, kNotInitialized);

  EXPECT_EQ(GCHandle::LiveCount(), live);
  // True in the reused-slot cases alone; elsewhere reused is still default-constructed and there
  // is nothing to free.
  if (reused.get_IsAllocated()) {
    EXPECT_TRUE(reused.get_Target() != nullptr) << "the slot's new handle is untouched";
    reused.Free();
  }
}

// Joins both names, as in StaleCopyGetTarget; 4 kinds with 4 uses give 16 distinct tests.
std::string deadCaseName(const ::testing::TestParamInfo<std::tuple<DeadKind, DeadUse>>& info) {
  return std::string(kindName(std::get<0>(info.param))) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GCHandleDeadTest,
                         ::testing::Combine(::testing::Values(DeadKind::Freed, DeadKind::StaleCopy,
                                                              DeadKind::StaleCopyOfReusedSlot,
                                                              DeadKind::NeverAllocated),
                                            ::testing::ValuesIn(kDeadUses)),
                         deadCaseName);

TEST_F(GCHandleTest, AllocatesAndFreesOnManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  const Ref<Tracked> target = tracked();
  std::vector<std::vector<GCHandle>> handles(kThreads);
  // The main thread is the ninth participant, so it goes on once all workers have finished
  // allocating.
  std::latch allocated(kThreads + 1);
  // Holds the workers back from freeing until the main thread has checked their handles.
  std::latch checked(1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < kPerThread; ++n) {
        handles[i].push_back(GCHandle::Alloc(target));
        // These extra handles, 167 per thread for n = 0, 3, ... 498, are freed at once and so do
        // not add to the 4000 expected below.
        if (n % 3 == 0) {  // interleave frees with the other threads' allocations
          GCHandle::Alloc(target).Free();
        }
      }
      allocated.arrive_and_wait();
      checked.wait();
      for (GCHandle& handle : handles[i]) {
        handle.Free();
      }
    });
  }
  allocated.arrive_and_wait();
  EXPECT_EQ(GCHandle::LiveCount(), m_liveBefore + kThreads * kPerThread);
  std::set<IntPtr> values;
  for (const auto& perThread : handles) {
    for (GCHandle handle : perThread) {
      values.insert(GCHandle::ToIntPtr(handle));
      EXPECT_TRUE(handle.get_Target() == Ref<Object>(target));
    }
  }
  // Fewer distinct values would mean that two threads had been given the same slot.
  EXPECT_EQ(values.size(), static_cast<std::size_t>(kThreads * kPerThread));
  checked.count_down();
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Once the 4000 handles are freed, the local reference is the one left; a higher count would be
  // a leaked reference.
  EXPECT_EQ(System::ReferenceCountGet(*target), 1u);
}

// The table grows geometrically: a growth of one slot per allocation would copy the
// whole table at every Alloc, quadratic in the number of live handles.
TEST_F(GCHandleTest, ManyLiveHandlesTakeFewTableGrowths) {
  constexpr std::size_t kHandles = 100000;
  std::vector<GCHandle> handles;
  // Reserving up front keeps the vector's own growth out of the allocations counted below.
  handles.reserve(kHandles);
  const std::size_t allocations = kal::test::allocationsCount([&] {
    for (std::size_t i = 0; i < kHandles; ++i) {
      handles.push_back(GCHandle::Alloc(nullptr));
    }
  });
  // Doubling from one slot passes 100000 after 17 growths, at 131072, so the limit leaves room for
  // other growth factors.
  EXPECT_LE(allocations, 100u) << "the table grew at nearly every Alloc";
  for (GCHandle& handle : handles) {
    handle.Free();
  }
}

TEST(GCTest, SuppressFinalizeRejectsNull) {
  try {
    System::GC::SuppressFinalize(nullptr);
    FAIL() << "no exception";
  } catch (const System::ArgumentNullException& error) {
    EXPECT_EQ(kal::test::utf8(error.get_ParamName()), "obj");
  }
  EXPECT_THROW(System::GC::SuppressFinalize(Ref<Object>()), System::ArgumentNullException);
  const Ref<Object> object = gcnew<Object>();
  EXPECT_NO_THROW(System::GC::SuppressFinalize(object));
  EXPECT_NO_THROW(System::GC::KeepAlive(object));
}

}  // namespace
