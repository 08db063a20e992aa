/*
 * Tests what the stream base class supplies when a derived class overrides only the capabilities,
 * Read, Write and the protected Dispose. The small stream below records bytes and disposals, so
 * the tests can see how WriteAsync, Close and the public Dispose reach those overrides.
 */
#include <gtest/gtest.h>

#include "System/Exceptions.h"
#include "System/IO/Stream.h"
#include "support/HostExpect.h"

namespace {

using System::Byte;
using System::gcnew;
using System::Ref;
using System::literals::operator""_hs;
using ByteArray = cli::array<Byte>;

// A stream that only writes, failing on request, and counts its disposals.
class WriteOnlyStream final : public System::IO::Stream {
 public:
  bool get_CanRead() override { return false; }
  bool get_CanWrite() override { return true; }
  bool get_CanSeek() override { return false; }
  int Read(Ref<ByteArray>, int, int) override { throw System::NotSupportedException(); }
  void Write(Ref<ByteArray>, int, int count) override {
    if (m_boFail) {
      throw System::IO::IOException(u"write failed"_hs);
    }
    // Only the count matters here; the array and offset are not looked at.
    m_written += count;
  }

  bool m_boFail = false;
  int m_written = 0;
  int m_disposals = 0;

 protected:
  // Counts only calls that pass true, so a call with false would leave the total unchanged.
  void Dispose(bool disposing) override { m_disposals += disposing ? 1 : 0; }
};

TEST(StreamTest, WriteAsyncCompletesAfterTheWrite) {
  const Ref<WriteOnlyStream> stream = gcnew<WriteOnlyStream>();
  const Ref<System::Threading::Tasks::Task> task = stream->WriteAsync(gcnew<ByteArray>(8), 0, 8);
  // Checked before waiting: the base WriteAsync has already run Write when it returns.
  EXPECT_EQ(stream->m_written, 8);
  EXPECT_TRUE(task->get_IsCompleted());
  EXPECT_NO_THROW(task->Wait());
}

TEST(StreamTest, WriteAsyncPutsTheWriteFailureIntoTheTask) {
  const Ref<WriteOnlyStream> stream = gcnew<WriteOnlyStream>();
  stream->m_boFail = true;
  Ref<System::Threading::Tasks::Task> task;
  // The exception thrown by Write must be caught inside WriteAsync and stored in the task.
  ASSERT_NO_THROW(task = stream->WriteAsync(gcnew<ByteArray>(8), 0, 8));
  EXPECT_TRUE(task->get_IsFaulted());
  EXPECT_THROW(task->Wait(), System::AggregateException);
  // The same stored failure comes out unwrapped here, while Wait above wraps it.
  EXPECT_THROW_MSG(task->GetAwaiter().GetResult(), System::IO::IOException, "write failed");
}

// WriteOnlyStream does not override these members, so the exceptions come from the base class
// defaults.
TEST(StreamTest, UnsupportedMembersThrowNotSupported) {
  const Ref<WriteOnlyStream> stream = gcnew<WriteOnlyStream>();
  EXPECT_THROW(stream->get_Length(), System::NotSupportedException);
  EXPECT_THROW(stream->get_Position(), System::NotSupportedException);
  EXPECT_THROW(stream->set_Position(0), System::NotSupportedException);
  EXPECT_THROW(stream->Seek(0, System::IO::SeekOrigin::Begin), System::NotSupportedException);
  EXPECT_THROW(stream->SetLength(0), System::NotSupportedException);
}

TEST(StreamTest, DisposeAndCloseEachDisposeWithTrue) {
  const Ref<WriteOnlyStream> stream = gcnew<WriteOnlyStream>();
  static_cast<System::IDisposable&>(*stream).Dispose();
  stream->Close();
  // The base class passes both calls on, so an override that releases something must tolerate a
  // second call.
  EXPECT_EQ(stream->m_disposals, 2);
}

}  // namespace
