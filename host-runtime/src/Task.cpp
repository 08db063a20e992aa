/*
 * Runs work on a detached thread and hands its outcome to waiters. The completion flag and the
 * failure are shared under one mutex: vComplete sets both and wakes the waiters, and failureAwait
 * blocks until then. Wait and GetResult both build on failureAwait and differ in how they throw.
 */
#include "System/Threading/Tasks/Task.h"

#include <thread>

#include "System/Exceptions.h"

namespace System::Threading::Tasks {

Ref<Task> Task::get_CompletedTask() {
  Ref<Task> task = gcnew<Task>();
  task->vComplete(nullptr);
  return task;
}

Ref<Task> Task::FromException(std::exception_ptr failure) {
  if (failure == nullptr) {
    throw ArgumentNullException(String::From(u"exception"));
  }
  Ref<Task> task = gcnew<Task>();
  task->vComplete(std::move(failure));
  return task;
}

Ref<Task> Task::Run(std::function<void()> work) {
  if (!work) {
    throw ArgumentNullException(String::From(u"action"));
  }
  Ref<Task> task = gcnew<Task>();
  // The closure holds its own reference, so the task outlives a caller that drops the result.
  std::thread([task, work = std::move(work)]() mutable noexcept {
    std::exception_ptr failure;
    try {
      std::function<void()> running;
      running.swap(work);  // leaves the closure's copy empty, so its captures go here
      running();
    } catch (...) {
      failure = std::current_exception();
    }
    // The work and its captures are destroyed by now, so a waiter that wakes finds them released.
    task->vComplete(std::move(failure));
  }).detach();
  return task;
}

void Task::vComplete(std::exception_ptr failure) noexcept {
  // Notified under the lock: a waiter that wakes may drop the last reference at once.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_failure = std::move(failure);
  m_boCompleted = true;
  m_completed.notify_all();
}

std::exception_ptr Task::failureAwait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate covers spurious wake-ups and a task that completed before the wait began.
  m_completed.wait(lock, [this] { return m_boCompleted; });
  return m_failure;
}

void Task::Wait() {
  if (std::exception_ptr failure = failureAwait()) {
    // Wait wraps the failure in an AggregateException; GetResult rethrows the original exception.
    throw AggregateException({failure});
  }
}

bool Task::get_IsCompleted() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_boCompleted;
}

bool Task::get_IsFaulted() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_boCompleted && m_failure != nullptr;
}

void Task::TaskAwaiter::GetResult() const {
  if (std::exception_ptr failure = m_task->failureAwait()) {
    std::rethrow_exception(failure);
  }
}

}  // namespace System::Threading::Tasks
