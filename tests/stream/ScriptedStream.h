// ScriptedStream: a host stream for tests that plays a script and records every call
// made on it, to drive a stream buffer through its edge cases.
//
// Reading: each Read takes the next count of the read script and delivers that many bytes
// of the content, in order; once the script is exhausted Read delivers 0. A scripted count
// outside 0 to the requested count breaks the stream's contract: Read fills the whole array
// with kClobber and returns the count as it is, so a caller that trusts it shows.
// Writing: each WriteAsync appends the bytes it is given to written(). Its task is either
// one made in advance (Completion::Ready) or runs the write on another thread
// (Completion::OnOtherThread), which records whether a write began before the previous
// one had completed. After vCapacityReserve, Read and a Ready WriteAsync allocate nothing.
// Failures: Read and WriteAsync can throw a given exception object, WriteAsync at once or
// through its task. The stream is used by one test thread; its records are guarded for
// the writes that complete on another.
#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <ostream>
#include <vector>

#include "System/IO/Stream.h"

namespace kal::test {

class ScriptedStream final : public System::IO::Stream {
 public:
  enum class CallKind { CanRead, CanWrite, CanSeek, Read, Write, WriteAsync, Flush, Dispose };
  struct Call {
    CallKind kind;
    int offset = 0;
    int count = 0;
    friend bool operator==(const Call&, const Call&) = default;
  };
  enum class Completion { Ready, OnOtherThread };
  enum class FailureTiming { AtOnce, FromTask };

  static constexpr System::Byte kClobber = 0xEE;

  ScriptedStream() : ScriptedStream({}, {}) {}
  ScriptedStream(std::vector<System::Byte> content, std::vector<int> readCounts);

  void vCanReadSet(bool boCanRead) { m_boCanRead = boCanRead; }
  void vCanWriteSet(bool boCanWrite) { m_boCanWrite = boCanWrite; }
  void vCompletionSet(Completion completion) { m_completion = completion; }
  // Every later Read throws `failure` (null: none).
  void vReadFailureSet(std::exception_ptr failure) { m_readFailure = std::move(failure); }
  // Every later WriteAsync fails with `failure` (null: none), writing nothing.
  void vWriteFailureSet(std::exception_ptr failure, FailureTiming timing);
  // Room for `calls` recorded calls and `bytes` written bytes, so recording never allocates.
  void vCapacityReserve(std::size_t calls, std::size_t bytes);

  std::vector<Call> calls() const;
  std::vector<System::Byte> written() const;
  // The array of every Read and WriteAsync call, in order.
  std::vector<const cli::array<System::Byte>*> arrays() const;
  std::size_t writesCompleted() const;
  // True once a write began while an earlier one was still in flight.
  bool boWritesOverlapped() const;

  bool get_CanRead() override;
  bool get_CanWrite() override;
  bool get_CanSeek() override;
  int Read(System::Ref<cli::array<System::Byte>> buffer, int offset, int count) override;
  void Write(System::Ref<cli::array<System::Byte>> buffer, int offset, int count) override;
  System::Ref<System::Threading::Tasks::Task> WriteAsync(
      System::Ref<cli::array<System::Byte>> buffer, int offset, int count) override;
  void Flush() override;

 protected:
  void Dispose(bool disposing) override;

 private:
  void vCallRecord(CallKind kind, int offset = 0, int count = 0);
  void vArrayRecord(const System::Ref<cli::array<System::Byte>>& buffer);
  void vBytesAppend(const System::Ref<cli::array<System::Byte>>& buffer, int offset, int count);

  const std::vector<System::Byte> m_content;
  const std::vector<int> m_readCounts;
  std::size_t m_readsDone = 0;
  std::size_t m_contentPosition = 0;
  bool m_boCanRead = true;
  bool m_boCanWrite = true;
  Completion m_completion = Completion::Ready;
  std::exception_ptr m_readFailure;
  std::exception_ptr m_writeFailure;
  FailureTiming m_writeFailureTiming = FailureTiming::AtOnce;
  const System::Ref<System::Threading::Tasks::Task> m_readyTask;

  mutable std::mutex m_mutex;  // guards what follows
  std::vector<Call> m_calls;
  std::vector<const cli::array<System::Byte>*> m_arrays;
  std::vector<System::Byte> m_written;
  std::size_t m_writesCompleted = 0;
  bool m_boWriteInFlight = false;
  bool m_boWritesOverlapped = false;
};

// Test output names a call as, for example, "WriteAsync(0, 1024)".
void PrintTo(const ScriptedStream::Call& call, std::ostream* pOut);

}  // namespace kal::test
