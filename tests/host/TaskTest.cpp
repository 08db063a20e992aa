/*
 * Tests tasks that are finished from the start and tasks whose work runs on another thread.
 * Failures are read in two ways, wrapped by Wait and unwrapped by GetResult, and one helper checks
 * both for faulted tasks of either kind. Where timing matters, a promise serves as a gate that
 * holds the work until the test has looked at the unfinished task or started its waiters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "System/Exceptions.h"
#include "System/Threading/Tasks/Task.h"
#include "Tracked.h"
#include "support/HostExpect.h"

namespace {

using System::Ref;
using System::String;
using System::Threading::Tasks::Task;
using System::literals::operator""_hs;

// Expects `task` to have failed with IOException("write failed"): Wait wraps it in an
// AggregateException, GetAwaiter().GetResult() rethrows it as it is.
void vWriteFailureExpect(const Ref<Task>& task) {
  try {
    task->Wait();
    FAIL() << "Wait did not throw";
  } catch (const System::AggregateException& aggregate) {
    EXPECT_EQ(kal::test::utf8(aggregate.get_Message()), "One or more errors occurred.");
    // ASSERT leaves the function on a mismatch, so front below is not called on an empty list.
    ASSERT_EQ(aggregate.get_InnerExceptions().size(), 1u);
    EXPECT_EQ(aggregate.get_InnerException(), aggregate.get_InnerExceptions().front());
    EXPECT_THROW_MSG(std::rethrow_exception(aggregate.get_InnerException()),
                     System::IO::IOException, "write failed");
  }
  // Asking again after Wait must still fail: the task keeps its exception and does not hand it
  // over once.
  EXPECT_THROW_MSG(task->GetAwaiter().GetResult(), System::IO::IOException, "write failed");
  EXPECT_TRUE(task->get_IsCompleted());
  EXPECT_TRUE(task->get_IsFaulted());
}

std::exception_ptr writeFailure() {
  return std::make_exception_ptr(System::IO::IOException(u"write failed"_hs));
}

TEST(TaskTest, CompletedTaskWaitsWithoutFailure) {
  const Ref<Task> task = Task::get_CompletedTask();
  EXPECT_TRUE(task->get_IsCompleted());
  EXPECT_FALSE(task->get_IsFaulted());
  EXPECT_NO_THROW(task->Wait());
  EXPECT_NO_THROW(task->GetAwaiter().GetResult());
}

TEST(TaskTest, FaultedTaskReportsItsFailure) {
  vWriteFailureExpect(Task::FromException(writeFailure()));
}

TEST(TaskTest, FromExceptionRejectsNull) {
  EXPECT_THROW_MSG(Task::FromException(nullptr), System::ArgumentNullException,
                   "Value cannot be null.\r\nParameter name: exception");
}

TEST(TaskTest, RunCompletesOnAnotherThreadAndWaitBlocksUntilThen) {
  // The work cannot pass the gate until set_value, so the check that the task is incomplete does
  // not depend on thread timing.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::thread::id ranOn;
  int result = 0;
  const Ref<Task> task = Task::Run([&] {
    opened.wait();
    ranOn = std::this_thread::get_id();
    result = 42;
  });
  EXPECT_FALSE(task->get_IsCompleted()) << "the work is still held at the gate";

  gate.set_value();
  task->Wait();
  EXPECT_TRUE(task->get_IsCompleted());
  EXPECT_FALSE(task->get_IsFaulted());
  // result and ranOn are plain variables written by the other thread. Reading them here relies on
  // Wait returning only after the work has finished.
  EXPECT_EQ(result, 42) << "Wait returned before the work had finished";
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(TaskTest, RunReportsTheFailureOfItsWork) {
  vWriteFailureExpect(Task::Run([] { std::rethrow_exception(writeFailure()); }));
}

TEST(TaskTest, RunReleasesItsWorkBeforeItCompletes) {
  std::atomic<int> collections{0};
  Ref<kal::test::Tracked> captured = System::gcnew<kal::test::Tracked>(collections);
  const Ref<Task> task = Task::Run([captured] { (void)captured; });
  // Leaves the copy inside the work as the last reference. The count must be 1 as soon as Wait
  // returns, so the task has to destroy its work before it reports completion.
  captured = nullptr;
  task->Wait();
  EXPECT_EQ(collections, 1);
}

TEST(TaskTest, RunRejectsEmptyWork) {
  EXPECT_THROW_MSG(Task::Run(nullptr), System::ArgumentNullException,
                   "Value cannot be null.\r\nParameter name: action");
}

TEST(TaskTest, ManyThreadsMayWaitForOneFailedTask) {
  constexpr int kThreads = 8;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  const Ref<Task> task = Task::Run([opened] {
    opened.wait();
    std::rethrow_exception(writeFailure());
  });
  // The gate opens only after eight threads have started. Some may not yet be blocked in
  // GetResult, and they must see the same failure when they arrive late.
  std::latch waiting(kThreads);
  // One slot per thread, so the threads write without a lock. A slot stays empty if GetResult does
  // not throw, and the final check then fails.
  std::vector<std::string> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      waiting.count_down();
      try {
        task->GetAwaiter().GetResult();
      } catch (const std::exception& error) {
        seen[i] = error.what();  // the same failure object on every thread
      }
    });
  }
  waiting.wait();
  gate.set_value();
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const std::string& text : seen) {
    EXPECT_EQ(text, "write failed");
  }
}

}  // namespace
