/*
 * Checks the counted reference type: null handling, identity comparison, sharing, and the moment
 * an object is collected. Tracked objects add one to the fixture's counter in their destructor, so
 * tests read that counter to see whether a collection happened too early, too late or twice. The
 * last two tests repeat this with eight threads released together by a latch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "System/Exceptions.h"
#include "System/Object.h"
#include "Tracked.h"

namespace {

using kal::test::Tracked;
using System::gcnew;
using System::Object;
using System::Ref;

// Unrelated to Tracked, so that a cast to it must give null.
class Other : public Object {};

class RefTest : public ::testing::Test {
 protected:
  Ref<Tracked> tracked(int value = 0) { return gcnew<Tracked>(m_collections, value); }

  // Tracked objects hold a reference to this counter and use it when they are destroyed, so it
  // must outlive them. References local to a test body are gone before the fixture is.
  std::atomic<int> m_collections{0};
};

TEST_F(RefTest, NullReferenceThrowsNullReferenceExceptionOnDereference) {
  const Ref<Tracked> empty;
  const Ref<Tracked> null = nullptr;
  EXPECT_TRUE(empty == nullptr);
  EXPECT_FALSE(static_cast<bool>(null));
  EXPECT_THROW(empty->get_Value(), System::NullReferenceException);
  EXPECT_THROW((void)*null, System::NullReferenceException);
}

TEST_F(RefTest, EqualityIsIdentity) {
  const Ref<Tracked> first = tracked(7);
  const Ref<Tracked> twin = tracked(7);
  const Ref<Tracked> copy = first;
  const Ref<Object> asObject = first;

  EXPECT_TRUE(first == copy);
  EXPECT_TRUE(asObject == first);
  EXPECT_FALSE(first == twin) << "equal contents must not make two objects equal";
  EXPECT_TRUE(first != twin);
  EXPECT_FALSE(first == nullptr);
  EXPECT_TRUE(System::dynamic_ref_cast<Tracked>(asObject) == first);
  EXPECT_TRUE(System::dynamic_ref_cast<Other>(asObject) == nullptr);
}

TEST_F(RefTest, CopyingSharesTheObject) {
  const Ref<Tracked> original = tracked(1);
  Ref<Tracked> copy = original;
  Ref<Tracked> assigned;
  assigned = original;

  copy->set_Value(2);
  EXPECT_EQ(original->get_Value(), 2);
  EXPECT_EQ(assigned.get(), original.get());
  // Counts original, copy and assigned; the raw pointers from get add nothing.
  EXPECT_EQ(System::ReferenceCountGet(*original), 3u);
}

TEST_F(RefTest, ObjectIsCollectedExactlyWhenItsLastReferenceGoes) {
  // Holding references in unique_ptr lets the test end each one at a chosen point.
  auto first = std::make_unique<Ref<Tracked>>(tracked());
  auto copied = std::make_unique<Ref<Tracked>>(*first);
  auto widened = std::make_unique<Ref<Object>>(*first);
  // The move hands over the reference and leaves the source null, so resetting copied later
  // releases nothing.
  Ref<Tracked> moved = std::move(*copied);
  EXPECT_TRUE(*copied == nullptr);

  first.reset();
  copied.reset();
  widened.reset();
  EXPECT_EQ(m_collections, 0);
  moved = moved;  // self-assignment keeps the object
  EXPECT_EQ(m_collections, 0);
  moved = tracked();  // assigning over the last reference collects its object
  EXPECT_EQ(m_collections, 1);
  moved = nullptr;
  EXPECT_EQ(m_collections, 2);
}

TEST_F(RefTest, ReferencesCopiedAndDroppedOnManyThreadsCountExactly) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  Ref<Tracked> shared = tracked();
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread owns a copy in held, made before the thread starts. The lambda is mutable
    // because it sets that copy to null.
    threads.emplace_back([&, held = shared]() mutable {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        Ref<Object> copy = held;
        Ref<Tracked> another = shared;
      }
      held = nullptr;  // each thread drops its own reference while others still run
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // After the joins only shared is left. A lost increment or decrement among the concurrent copies
  // would change this count or collect the object early.
  EXPECT_EQ(System::ReferenceCountGet(*shared), 1u);
  EXPECT_EQ(m_collections, 0);
  shared = nullptr;
  EXPECT_EQ(m_collections, 1);
}

TEST_F(RefTest, LastReferencesDroppedOnManyThreadsAtOnceCollectOnce) {
  constexpr int kThreads = 8;
  constexpr int kObjects = 2000;
  std::vector<std::vector<Ref<Tracked>>> perThread(kThreads);
  for (int object = 0; object < kObjects; ++object) {
    // This reference ends with the iteration, leaving one in each of the eight lists.
    const Ref<Tracked> created = tracked();
    for (auto& references : perThread) {
      references.push_back(created);
    }
  }
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (auto& references : perThread) {
    threads.emplace_back([&start, &references] {
      start.arrive_and_wait();
      // The lists hold the objects in the same order, so the threads compete to drop the last
      // reference to each. Double collection would push the counter above 2000.
      references.clear();
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(m_collections, kObjects);
}

}  // namespace
