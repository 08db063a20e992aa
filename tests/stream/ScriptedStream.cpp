/*
 * Stands in for a host stream by answering from preset values and logging what it is asked. Each
 * override logs its call first, so calls that then throw are on record too. Reads step through the
 * count script and the content with two separate positions, both used without the lock. Writes end
 * up in one byte log, either on the calling thread or from a task that shares the log, the
 * completion count and the in-flight flag under m_mutex. Script, failures and completion mode are
 * read without that lock, so set them between calls from the test thread.
 */
#include "stream/ScriptedStream.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace kal::test {

using System::Byte;
using System::Ref;
using System::Threading::Tasks::Task;

ScriptedStream::ScriptedStream(std::vector<Byte> content, std::vector<int> readCounts)
    : m_content(std::move(content)),
      m_readCounts(std::move(readCounts)),
      m_readyTask(Task::get_CompletedTask()) {}

void ScriptedStream::vWriteFailureSet(std::exception_ptr failure, FailureTiming timing) {
  m_writeFailure = std::move(failure);
  m_writeFailureTiming = timing;
}

// Each call adds at most one entry to m_calls and one to m_arrays, so `calls` must also count
// CanRead, CanWrite and the like.
void ScriptedStream::vCapacityReserve(std::size_t calls, std::size_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.reserve(calls);
  m_arrays.reserve(calls);
  m_written.reserve(bytes);
}

std::vector<ScriptedStream::Call> ScriptedStream::calls() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

std::vector<Byte> ScriptedStream::written() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_written;
}

// The pointers hold no reference: they serve to compare identity and may outlive their arrays.
std::vector<const cli::array<Byte>*> ScriptedStream::arrays() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_arrays;
}

std::size_t ScriptedStream::writesCompleted() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_writesCompleted;
}

bool ScriptedStream::boWritesOverlapped() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_boWritesOverlapped;
}

bool ScriptedStream::get_CanRead() {
  vCallRecord(CallKind::CanRead);
  return m_boCanRead;
}

bool ScriptedStream::get_CanWrite() {
  vCallRecord(CallKind::CanWrite);
  return m_boCanWrite;
}

bool ScriptedStream::get_CanSeek() {
  vCallRecord(CallKind::CanSeek);
  return false;
}

int ScriptedStream::Read(Ref<cli::array<Byte>> buffer, int offset, int count) {
  vCallRecord(CallKind::Read, offset, count);
  vArrayRecord(buffer);
  // Thrown before the script advances, so a failing Read uses up no scripted count.
  if (m_readFailure) {
    std::rethrow_exception(m_readFailure);
  }
  vBufferArgumentsCheck(buffer, offset, count);
  const int delivered = m_readsDone < m_readCounts.size() ? m_readCounts[m_readsDone] : 0;
  ++m_readsDone;
  // A broken count uses up its script entry but no content: with {3, -1, 4}, the third Read starts
  // at content byte 3.
  if (delivered < 0 || delivered > count) {
    std::fill_n(buffer->data(), buffer->get_Length(), kClobber);
    return delivered;
  }
  // The content must hold at least the sum of the valid counts, as nothing here checks what is
  // left.
  const auto pFrom = m_content.begin() + static_cast<std::ptrdiff_t>(m_contentPosition);
  std::copy_n(pFrom, delivered, buffer->data() + offset);
  m_contentPosition += static_cast<std::size_t>(delivered);
  return delivered;
}

// Ignores the completion mode and the write failure, and leaves the array out of arrays().
void ScriptedStream::Write(Ref<cli::array<Byte>> buffer, int offset, int count) {
  vCallRecord(CallKind::Write, offset, count);
  vBufferArgumentsCheck(buffer, offset, count);
  vBytesAppend(buffer, offset, count);
  // Locked only after vBytesAppend, which takes the same non-recursive mutex itself.
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_writesCompleted;
}

Ref<Task> ScriptedStream::WriteAsync(Ref<cli::array<Byte>> buffer, int offset, int count) {
  vCallRecord(CallKind::WriteAsync, offset, count);
  vArrayRecord(buffer);
  vBufferArgumentsCheck(buffer, offset, count);
  if (m_writeFailure && m_writeFailureTiming == FailureTiming::AtOnce) {
    std::rethrow_exception(m_writeFailure);
  }
  if (m_completion == Completion::Ready) {
    if (m_writeFailure) {
      return Task::FromException(m_writeFailure);
    }
    vBytesAppend(buffer, offset, count);
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_writesCompleted;
    return m_readyTask;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested before the flag is set: a second write started during the first finds it true. Once
    // true, the result stays true.
    m_boWritesOverlapped = m_boWritesOverlapped || m_boWriteInFlight;
    m_boWriteInFlight = true;
  }
  // The captured Refs keep stream and array alive until the task ends; the copied failure shields
  // a running write from a later vWriteFailureSet.
  return Task::Run(
      [self = Ref<ScriptedStream>(this), buffer, offset, count, failure = m_writeFailure] {
        // A pause before completing widens the window in which a caller that does not wait
        // for the task would start its next write or reuse the array.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Copied only after the pause, so an array reused too early shows up as wrong bytes in
        // written().
        if (!failure) {
          self->vBytesAppend(buffer, offset, count);
        }
        {
          std::lock_guard<std::mutex> lock(self->m_mutex);
          self->m_boWriteInFlight = false;
          ++self->m_writesCompleted;
        }
        // Rethrown last, so a failed write also clears the in-flight flag.
        if (failure) {
          std::rethrow_exception(failure);
        }
      });
}

void ScriptedStream::Flush() {
  vCallRecord(CallKind::Flush);
}

// Only logged; the stream keeps working afterwards.
void ScriptedStream::Dispose(bool) {
  vCallRecord(CallKind::Dispose);
}

void ScriptedStream::vCallRecord(CallKind kind, int offset, int count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.push_back({kind, offset, count});
}

void ScriptedStream::vArrayRecord(const Ref<cli::array<Byte>>& buffer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_arrays.push_back(buffer.get());
}

void ScriptedStream::vBytesAppend(const Ref<cli::array<Byte>>& buffer, int offset, int count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Byte* pFrom = buffer->data() + offset;
  m_written.insert(m_written.end(), pFrom, pFrom + count);
}

void PrintTo(const ScriptedStream::Call& call, std::ostream* pOut) {
  using Kind = ScriptedStream::CallKind;
  switch (call.kind) {
    case Kind::CanRead:
      *pOut << "CanRead";
      return;
    case Kind::CanWrite:
      *pOut << "CanWrite";
      return;
    case Kind::CanSeek:
      *pOut << "CanSeek";
      return;
    case Kind::Read:
      *pOut << "Read";
      // Kinds that break go on to print offset and count; the others return with the bare name.
      break;
    case Kind::Write:
      *pOut << "Write";
      break;
    case Kind::WriteAsync:
      *pOut << "WriteAsync";
      break;
    case Kind::Flush:
      *pOut << "Flush";
      return;
    case Kind::Dispose:
      *pOut << "Dispose";
      return;
  }
  *pOut << '(' << call.offset << ", " << call.count << ')';
}

}  // namespace kal::test
