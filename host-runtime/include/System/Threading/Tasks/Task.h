// Task: an operation that completes, possibly on another thread, and can be waited for.
//
// Wait() blocks until completion and reports a failure wrapped in an AggregateException,
// as the host runtime does; GetAwaiter().GetResult() rethrows the original failure. Any
// number of threads may wait for one task. Run starts a thread of its own per task where
// the host would use its thread pool; a task made with the default constructor never
// completes, like an unstarted task of the host.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

#include "System/Object.h"

namespace System::Threading::Tasks {

class Task : public Object {
 public:
  // A task that has completed successfully.
  static Ref<Task> get_CompletedTask();
  // A task that has completed with `failure`.
  static Ref<Task> FromException(std::exception_ptr failure);
  // Runs `work` on a new thread; its exception becomes the task's failure. `work` and what
  // it holds are released before the task completes. An empty `work` throws
  // ArgumentNullException ("action").
  static Ref<Task> Run(std::function<void()> work);

  void Wait();
  bool get_IsCompleted() const;
  bool get_IsFaulted() const;

  class TaskAwaiter {
   public:
    explicit TaskAwaiter(Ref<Task> task) : m_task(std::move(task)) {}
    void GetResult() const;

   private:
    Ref<Task> m_task;
  };
  TaskAwaiter GetAwaiter() { return TaskAwaiter(Ref<Task>(this)); }

  Task() = default;

 private:
  void vComplete(std::exception_ptr failure) noexcept;
  std::exception_ptr failureAwait();

  mutable std::mutex m_mutex;
  std::condition_variable m_completed;
  bool m_boCompleted = false;
  std::exception_ptr m_failure;
};

}  // namespace System::Threading::Tasks
