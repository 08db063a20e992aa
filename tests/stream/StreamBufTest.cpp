// StreamBuf over a scripted host stream: refills, puts and flushes at their edges,
// failures of the host stream, the handles the buffer holds and what it allocates.
#include "bridge/stream/StreamBuf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <exception>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "System/Exceptions.h"
#include "System/IO/MemoryStream.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "stream/ScriptedStream.h"
#include "support/AllocationControl.h"

namespace {

using kal::bridge::stream::StreamBuf;
using kal::test::ScriptedStream;
using System::Byte;
using System::gcnew;
using System::Ref;
using System::Runtime::InteropServices::GCHandle;
using Call = ScriptedStream::Call;
using Calls = std::vector<Call>;
using Completion = ScriptedStream::Completion;
using FailureTiming = ScriptedStream::FailureTiming;
using Kind = ScriptedStream::CallKind;
using Traits = std::char_traits<char>;

constexpr int kBlock = 1024;    // what every Read asks for and a full put area writes
constexpr int kPutArea = 1023;  // bytes the put area takes before overflow

const Call kCanRead{Kind::CanRead};
const Call kCanWrite{Kind::CanWrite};
const Call kRead{Kind::Read, 0, kBlock};
Call writeAsync(int count) {
  return {Kind::WriteAsync, 0, count};
}

// Bytes of every value, CR, LF and NUL among them, not repeating within 256.
std::vector<Byte> bytesPattern(std::size_t count) {
  std::vector<Byte> bytes(count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<Byte>(i * 37 + 11);
  }
  return bytes;
}

const char* pCharsOf(const std::vector<Byte>& bytes) {
  return reinterpret_cast<const char*>(bytes.data());
}

std::vector<Byte> bytesOf(const std::string& sText) {
  return {sText.begin(), sText.end()};
}

// The number of bytes a read script delivers within the host stream's contract.
std::size_t deliveredTotal(const std::vector<int>& readCounts) {
  std::size_t total = 0;
  for (int count : readCounts) {
    if (count > 0 && count <= kBlock) {
      total += static_cast<std::size_t>(count);
    }
  }
  return total;
}

// A stream whose Reads deliver `readCounts` bytes of bytesPattern in turn.
Ref<ScriptedStream> readingStream(std::vector<int> readCounts) {
  const std::size_t total = deliveredTotal(readCounts);
  return gcnew<ScriptedStream>(bytesPattern(total), std::move(readCounts));
}

// Shows where the areas point and reaches overflow directly.
class StreamBufProbe : public StreamBuf {
 public:
  using StreamBuf::eback;
  using StreamBuf::egptr;
  using StreamBuf::epptr;
  using StreamBuf::gptr;
  using StreamBuf::overflow;
  using StreamBuf::pbase;
  using StreamBuf::pptr;
  using StreamBuf::StreamBuf;

  std::ptrdiff_t pendingCount() const { return pptr() - pbase(); }
};

template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  return info.param.sName;
}

std::exception_ptr hostFailure() {
  return std::make_exception_ptr(
      System::IO::IOException(System::String::From(u"The device is not ready.")));
}

const std::exception* pObjectOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return &error;
  }
  return nullptr;
}

// Expects `work` to throw the very object `failure` holds: not a copy, not wrapped.
void vFailurePassesExpect(const std::function<void()>& work, const std::exception_ptr& failure) {
  try {
    work();
  } catch (const std::exception& error) {
    EXPECT_EQ(&error, pObjectOf(failure))
        << "threw " << typeid(error).name() << ": " << error.what();
    EXPECT_TRUE(typeid(error) == typeid(System::IO::IOException)) << typeid(error).name();
    EXPECT_STREQ(error.what(), "The device is not ready.");
    return;
  }
  ADD_FAILURE() << "threw nothing";
}

// ---- Refill

struct RefillCase {
  std::string sName;
  std::vector<int> readCounts;
  friend void PrintTo(const RefillCase& testCase, std::ostream* pOut) { *pOut << testCase.sName; }
};

class StreamBufRefill : public testing::TestWithParam<RefillCase> {};

// Every refill asks for a whole block and provides exactly what Read delivered, from the
// start of the input area; a short block does not end the stream, only 0 does, and that
// leaves the get area empty. After end-of-file the next refill asks again. The script runs
// out into one more refill that reads 0.
TEST_P(StreamBufRefill, ProvidesEachBlockAsDelivered) {
  std::vector<int> counts = GetParam().readCounts;
  const std::vector<Byte> content = bytesPattern(deliveredTotal(counts));
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>(content, counts);
  StreamBufProbe buf(stream);
  counts.push_back(0);

  Calls expected;
  std::size_t position = 0;
  const char* pInputStart = nullptr;
  for (std::size_t refill = 0; refill < counts.size(); ++refill) {
    SCOPED_TRACE("refill " + std::to_string(refill));
    const int count = counts[refill];
    const int first = buf.sgetc();
    expected.insert(expected.end(), {kCanRead, kRead});
    if (count == 0) {
      EXPECT_EQ(first, Traits::eof());
      EXPECT_EQ(buf.eback(), nullptr);
      EXPECT_EQ(buf.gptr(), nullptr);
      EXPECT_EQ(buf.egptr(), nullptr);
      continue;
    }
    EXPECT_EQ(first, content[position]);
    EXPECT_EQ(buf.gptr(), buf.eback());
    ASSERT_EQ(buf.egptr() - buf.eback(), count);
    if (pInputStart == nullptr) {
      pInputStart = buf.eback();
    }
    EXPECT_EQ(buf.eback(), pInputStart);
    std::string sBlock(static_cast<std::size_t>(count), '\0');
    EXPECT_EQ(buf.sgetn(sBlock.data(), count), count);
    EXPECT_EQ(bytesOf(sBlock),
              std::vector<Byte>(content.begin() + position, content.begin() + position + count));
    position += static_cast<std::size_t>(count);
  }
  EXPECT_EQ(stream->calls(), expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, StreamBufRefill,
                         testing::ValuesIn(std::vector<RefillCase>{
                             {"ShortBlockThenEnd", {300, 0}},
                             {"ShortBlockInsideStream", {1024, 7, 1024}},
                             {"RefillAfterEndReadsAgain", {5, 0, 9, 0}},
                             {"EmptyStream", {}},
                             {"SingleBytes", {1, 1, 1}},
                         }),
                         caseName<RefillCase>);

struct FirstByteCase {
  std::string sName;
  Byte byte;
  int expected;
  friend void PrintTo(const FirstByteCase& testCase, std::ostream* pOut) {
    *pOut << testCase.sName;
  }
};

class StreamBufFirstByte : public testing::TestWithParam<FirstByteCase> {};

// A refill returns its first byte as an unsigned value, never mistaken for end-of-file,
// and the byte reads back unchanged.
TEST_P(StreamBufFirstByte, ReturnedAsUnsignedValue) {
  const Ref<ScriptedStream> stream =
      gcnew<ScriptedStream>(std::vector<Byte>{GetParam().byte, 'z'}, std::vector<int>{2});
  StreamBufProbe buf(stream);
  EXPECT_EQ(buf.sgetc(), GetParam().expected);
  char read = 0;
  EXPECT_EQ(buf.sgetn(&read, 1), 1);
  EXPECT_EQ(static_cast<unsigned char>(read), GetParam().byte);
  EXPECT_EQ(buf.sungetc(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, StreamBufFirstByte,
                         testing::ValuesIn(std::vector<FirstByteCase>{
                             {"Byte0xFF", 0xFF, 255},
                             {"Byte0x80", 0x80, 128},
                             {"Byte0x7F", 0x7F, 127},
                             {"Byte0x00", 0x00, 0},
                         }),
                         caseName<FirstByteCase>);

struct BrokenCountCase {
  std::string sName;
  int count;
  std::string sWhat;
  friend void PrintTo(const BrokenCountCase& testCase, std::ostream* pOut) {
    *pOut << testCase.sName;
  }
};

// A Read count outside 0 to 1024 breaks the host stream's contract: the refill copies
// nothing, leaves the get area as it was, and throws InvalidOperationException naming it.
class StreamBufBrokenReadCount : public testing::TestWithParam<BrokenCountCase> {
 protected:
  void vRefillThrowExpect(StreamBuf& buf) {
    try {
      buf.sgetc();
      ADD_FAILURE() << "threw nothing";
    } catch (const System::InvalidOperationException& error) {
      EXPECT_TRUE(typeid(error) == typeid(System::InvalidOperationException))
          << typeid(error).name();
      EXPECT_EQ(error.what(), GetParam().sWhat);
    }
  }
};

TEST_P(StreamBufBrokenReadCount, LeavesPreviousBlockIntact) {
  const Ref<ScriptedStream> stream = readingStream({3, GetParam().count});
  StreamBufProbe buf(stream);
  std::string sBlock(3, '\0');
  ASSERT_EQ(buf.sgetn(sBlock.data(), 3), 3);
  const char* pInputStart = buf.eback();

  vRefillThrowExpect(buf);
  EXPECT_EQ(buf.eback(), pInputStart);
  EXPECT_EQ(buf.gptr(), buf.egptr());
  EXPECT_EQ(buf.egptr() - buf.eback(), 3);
  // Still the old last byte, not what the stream left in the transfer array.
  EXPECT_EQ(buf.sungetc(), bytesPattern(3)[2]);
  EXPECT_EQ(stream->calls(), (Calls{kCanRead, kRead, kCanRead, kRead}));
}

TEST_P(StreamBufBrokenReadCount, LeavesEmptyGetAreaEmpty) {
  const Ref<ScriptedStream> stream = readingStream({GetParam().count});
  StreamBufProbe buf(stream);
  vRefillThrowExpect(buf);
  EXPECT_EQ(buf.eback(), nullptr);
  EXPECT_EQ(buf.gptr(), nullptr);
  EXPECT_EQ(buf.egptr(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, StreamBufBrokenReadCount,
    testing::ValuesIn(std::vector<BrokenCountCase>{
        {"MinusOne", -1,
         "Stream.Read returned a count of -1 when asked for 1024 bytes; a count from 0 to 1024 "
         "was expected."},
        {"OneOverBlock", 1025,
         "Stream.Read returned a count of 1025 when asked for 1024 bytes; a count from 0 to "
         "1024 was expected."},
        {"IntMin", INT_MIN,
         "Stream.Read returned a count of -2147483648 when asked for 1024 bytes; a count from 0 "
         "to 1024 was expected."},
        {"IntMax", INT_MAX,
         "Stream.Read returned a count of 2147483647 when asked for 1024 bytes; a count from 0 "
         "to 1024 was expected."},
    }),
    caseName<BrokenCountCase>);

// ---- Get area

// The get area starts at the first new byte: stepping back fails right after a refill and
// succeeds once a byte has been taken, but never reaches into the previous block.
TEST(StreamBufGet, StepBackStaysInsideCurrentBlock) {
  const Ref<ScriptedStream> stream = readingStream({3, 4});
  const std::vector<Byte> bytes = bytesPattern(7);
  StreamBufProbe buf(stream);
  EXPECT_EQ(buf.sgetc(), bytes[0]);
  EXPECT_EQ(buf.sungetc(), Traits::eof());
  EXPECT_EQ(buf.sbumpc(), bytes[0]);
  EXPECT_EQ(buf.sungetc(), bytes[0]);
  std::string sBlock(3, '\0');
  ASSERT_EQ(buf.sgetn(sBlock.data(), 3), 3);
  EXPECT_EQ(buf.sgetc(), bytes[3]);
  EXPECT_EQ(buf.sungetc(), Traits::eof());
  EXPECT_EQ(buf.sgetc(), bytes[3]);
  EXPECT_EQ(stream->calls(), (Calls{kCanRead, kRead, kCanRead, kRead}));
}

// in_avail reports 0 on an exhausted get area, before the first refill and after
// end-of-file alike, without reading ahead.
TEST(StreamBufGet, InAvailOfExhaustedAreaIsZero) {
  const Ref<ScriptedStream> stream = readingStream({4});
  StreamBufProbe buf(stream);
  EXPECT_EQ(buf.in_avail(), 0);
  buf.sgetc();
  EXPECT_EQ(buf.in_avail(), 4);
  std::string sBlock(4, '\0');
  ASSERT_EQ(buf.sgetn(sBlock.data(), 4), 4);
  EXPECT_EQ(buf.in_avail(), 0);
  EXPECT_EQ(buf.sgetc(), Traits::eof());
  EXPECT_EQ(buf.in_avail(), 0);
  EXPECT_EQ(stream->calls(), (Calls{kCanRead, kRead, kCanRead, kRead}));
}

// Positioning fails in every form without touching the stream or the areas.
TEST(StreamBufGet, PositioningFails) {
  const Ref<ScriptedStream> stream = readingStream({4});
  StreamBufProbe buf(stream);
  buf.sputc('p');
  EXPECT_EQ(buf.sbumpc(), bytesPattern(1)[0]);
  const std::streampos failed(std::streamoff(-1));
  for (const std::ios_base::seekdir direction :
       {std::ios_base::beg, std::ios_base::cur, std::ios_base::end}) {
    EXPECT_EQ(buf.pubseekoff(0, direction), failed);
    EXPECT_EQ(buf.pubseekoff(1, direction, std::ios_base::out), failed);
  }
  EXPECT_EQ(buf.pubseekpos(0), failed);
  EXPECT_EQ(buf.pubseekpos(2, std::ios_base::out), failed);
  EXPECT_EQ(buf.in_avail(), 3);
  EXPECT_EQ(buf.pendingCount(), 1);
  EXPECT_EQ(stream->calls(), (Calls{kCanRead, kRead}));
}

// A stream that cannot read reports end-of-file on every refill without calling Read.
TEST(StreamBufGet, UnreadableStreamEndsWithoutRead) {
  const Ref<ScriptedStream> stream = readingStream({10});
  stream->vCanReadSet(false);
  StreamBufProbe buf(stream);
  EXPECT_EQ(buf.sgetc(), Traits::eof());
  EXPECT_EQ(buf.sbumpc(), Traits::eof());
  char read = 0;
  EXPECT_EQ(buf.sgetn(&read, 1), 0);
  EXPECT_EQ(buf.eback(), nullptr);
  EXPECT_EQ(stream->calls(), Calls(3, kCanRead));
}

// ---- Put area and flush

// The put area holds 1023 bytes without writing; the 1024th lands in the spare byte and
// the whole block goes out in one write. It is 0xFF, which sputc must not report as
// end-of-file.
TEST(StreamBufPut, FullPutAreaWritesOneBlock) {
  std::vector<Byte> bytes = bytesPattern(kBlock);
  bytes.back() = 0xFF;
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  StreamBufProbe buf(stream);
  for (int i = 0; i < kPutArea; ++i) {
    ASSERT_EQ(buf.sputc(static_cast<char>(bytes[i])), bytes[i]);
  }
  EXPECT_EQ(stream->calls(), Calls{});
  EXPECT_EQ(buf.pendingCount(), kPutArea);
  EXPECT_EQ(buf.pptr(), buf.epptr());

  EXPECT_EQ(buf.sputc(static_cast<char>(bytes.back())), 0xFF);
  EXPECT_EQ(stream->calls(), (Calls{kCanWrite, writeAsync(kBlock)}));
  EXPECT_EQ(stream->written(), bytes);
  EXPECT_EQ(buf.pendingCount(), 0);
  EXPECT_EQ(buf.epptr() - buf.pbase(), kPutArea);
}

// overflow(eof) writes exactly the pending bytes, stores nothing and reports success.
TEST(StreamBufPut, OverflowWithEndOfFileWritesPendingOnly) {
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  StreamBufProbe buf(stream);
  buf.sputn("abcde", 5);
  EXPECT_NE(buf.overflow(Traits::eof()), Traits::eof());
  EXPECT_EQ(stream->calls(), (Calls{kCanWrite, writeAsync(5)}));
  EXPECT_EQ(stream->written(), bytesOf("abcde"));
  EXPECT_EQ(buf.pendingCount(), 0);
}

// A stream that cannot write takes 1023 bytes and refuses the 1024th without storing it
// or writing; a flush does not ask CanWrite and still writes what is pending.
TEST(StreamBufPut, UnwritableStreamRefusesFullPutArea) {
  const std::vector<Byte> bytes = bytesPattern(kBlock);
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  stream->vCanWriteSet(false);
  StreamBufProbe buf(stream);
  EXPECT_EQ(buf.sputn(pCharsOf(bytes), kBlock), kPutArea);
  EXPECT_EQ(buf.sputc('x'), Traits::eof());
  EXPECT_EQ(buf.overflow(Traits::eof()), Traits::eof());
  EXPECT_EQ(stream->calls(), Calls(3, kCanWrite));
  EXPECT_EQ(buf.pendingCount(), kPutArea);

  EXPECT_EQ(buf.pubsync(), 0);
  EXPECT_EQ(stream->calls(), (Calls{kCanWrite, kCanWrite, kCanWrite, writeAsync(kPutArea)}));
  EXPECT_EQ(stream->written(), std::vector<Byte>(bytes.begin(), bytes.begin() + kPutArea));
}

// A flush always calls WriteAsync, with 0 when nothing is pending, and never asks
// CanWrite or the stream's own Flush.
TEST(StreamBufPut, FlushWritesEvenNothing) {
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  StreamBufProbe buf(stream);
  EXPECT_EQ(buf.pubsync(), 0);
  EXPECT_EQ(stream->calls(), Calls{writeAsync(0)});
  buf.sputn("0123456789", 10);
  EXPECT_EQ(buf.pubsync(), 0);
  EXPECT_EQ(buf.pubsync(), 0);
  EXPECT_EQ(stream->calls(), (Calls{writeAsync(0), writeAsync(10), writeAsync(0)}));
  EXPECT_EQ(stream->written(), bytesOf("0123456789"));
}

struct CompletionCase {
  std::string sName;
  Completion completion;
  friend void PrintTo(const CompletionCase& testCase, std::ostream* pOut) {
    *pOut << testCase.sName;
  }
};

class StreamBufFlush : public testing::TestWithParam<CompletionCase> {
 protected:
  // 2500 bytes go out as two full blocks through overflow and the rest through the
  // flush, in order, each write complete before the next began and all complete when the
  // flush returns.
  void vThreeWritesExpect(const ScriptedStream& stream, const std::vector<Byte>& bytes) {
    EXPECT_EQ(stream.calls(),
              (Calls{kCanWrite, writeAsync(1024), kCanWrite, writeAsync(1024), writeAsync(452)}));
    EXPECT_EQ(stream.writesCompleted(), 3u);
    EXPECT_FALSE(stream.boWritesOverlapped());
    EXPECT_EQ(stream.written(), bytes);
  }
};

TEST_P(StreamBufFlush, WritesBlocksInOrder) {
  const std::vector<Byte> bytes = bytesPattern(2500);
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  stream->vCompletionSet(GetParam().completion);
  StreamBufProbe buf(stream);
  EXPECT_EQ(buf.sputn(pCharsOf(bytes), 2500), 2500);
  EXPECT_EQ(buf.pubsync(), 0);
  EXPECT_EQ(buf.pendingCount(), 0);
  vThreeWritesExpect(*stream, bytes);
}

// The same through the std::ostream the document writer uses.
TEST_P(StreamBufFlush, WritesBlocksInOrderThroughOstream) {
  const std::vector<Byte> bytes = bytesPattern(2500);
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  stream->vCompletionSet(GetParam().completion);
  StreamBuf buf(stream);
  std::ostream out(&buf);
  out.write(pCharsOf(bytes), 2500);
  out.flush();
  EXPECT_TRUE(out.good());
  vThreeWritesExpect(*stream, bytes);
}

INSTANTIATE_TEST_SUITE_P(Completions, StreamBufFlush,
                         testing::ValuesIn(std::vector<CompletionCase>{
                             {"ReadyTask", Completion::Ready},
                             {"OnOtherThread", Completion::OnOtherThread},
                         }),
                         caseName<CompletionCase>);

// ---- Failures of the host stream

// A failing Read leaves sgetc and sgetn as the very exception object the stream threw,
// and the get area as it was.
TEST(StreamBufFailure, ReadFailurePassesThroughUnchanged) {
  const std::exception_ptr failure = hostFailure();
  const Ref<ScriptedStream> stream = readingStream({4});
  stream->vReadFailureSet(failure);
  StreamBufProbe buf(stream);
  vFailurePassesExpect([&] { buf.sgetc(); }, failure);
  vFailurePassesExpect(
      [&] {
        char read = 0;
        buf.sgetn(&read, 1);
      },
      failure);
  EXPECT_EQ(buf.eback(), nullptr);
}

struct WriteFailureCase {
  std::string sName;
  FailureTiming timing;
  Completion completion;
  friend void PrintTo(const WriteFailureCase& testCase, std::ostream* pOut) {
    *pOut << testCase.sName;
  }
};

class StreamBufWriteFailure : public testing::TestWithParam<WriteFailureCase> {};

// A failed write leaves pubsync, and sputn through overflow, as the very exception object
// the stream made, not wrapped in an AggregateException. The failed flush has already
// emptied the put area, so its bytes are not written again.
TEST_P(StreamBufWriteFailure, PassesThroughUnchanged) {
  const std::exception_ptr failure = hostFailure();
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  stream->vWriteFailureSet(failure, GetParam().timing);
  stream->vCompletionSet(GetParam().completion);
  StreamBufProbe buf(stream);
  buf.sputn("abc", 3);
  vFailurePassesExpect([&] { buf.pubsync(); }, failure);
  EXPECT_EQ(buf.pendingCount(), 0);
  const std::string sBlock(kBlock, 'x');
  vFailurePassesExpect([&] { buf.sputn(sBlock.data(), kBlock); }, failure);
  EXPECT_EQ(buf.pendingCount(), 0);

  stream->vWriteFailureSet(nullptr, FailureTiming::AtOnce);
  EXPECT_EQ(buf.pubsync(), 0);
  EXPECT_EQ(stream->calls(), (Calls{writeAsync(3), kCanWrite, writeAsync(kBlock), writeAsync(0)}));
  EXPECT_EQ(stream->written(), std::vector<Byte>{});
}

INSTANTIATE_TEST_SUITE_P(Failures, StreamBufWriteFailure,
                         testing::ValuesIn(std::vector<WriteFailureCase>{
                             {"ThrownByWriteAsync", FailureTiming::AtOnce, Completion::Ready},
                             {"FaultedTask", FailureTiming::FromTask, Completion::Ready},
                             {"FaultedOnOtherThread", FailureTiming::FromTask,
                              Completion::OnOtherThread},
                         }),
                         caseName<WriteFailureCase>);

// What the standard streams make of a host failure: they catch it and set badbit, and
// rethrow the very same object only when badbit is in their exception mask.
TEST(StreamBufFailure, IstreamSetsBadbitOrRethrows) {
  const std::exception_ptr failure = hostFailure();
  const Ref<ScriptedStream> stream = readingStream({4});
  stream->vReadFailureSet(failure);
  StreamBuf buf(stream);
  std::istream in(&buf);
  EXPECT_EQ(in.get(), Traits::eof());
  EXPECT_TRUE(in.bad());
  in.clear();
  in.exceptions(std::ios_base::badbit);
  vFailurePassesExpect([&] { in.get(); }, failure);
  EXPECT_TRUE(in.bad());
}

TEST(StreamBufFailure, OstreamSetsBadbitOrRethrows) {
  const std::exception_ptr failure = hostFailure();
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  stream->vWriteFailureSet(failure, FailureTiming::AtOnce);
  StreamBuf buf(stream);
  std::ostream out(&buf);
  out << "abc";
  EXPECT_TRUE(out.good());
  out.flush();
  EXPECT_TRUE(out.bad());
  out.clear();
  out.exceptions(std::ios_base::badbit);
  out << "abc";
  vFailurePassesExpect([&] { out.flush(); }, failure);
  EXPECT_TRUE(out.bad());
}

// ---- Lifetime

// Construction asks nothing of the stream; the buffer holds two handles and a reference
// on the stream while it lives, and destruction frees both, writes nothing although
// bytes are pending, and leaves the stream open.
TEST(StreamBufLifetime, DestructionFreesHandlesAndWritesNothing) {
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  const std::size_t liveHandles = GCHandle::LiveCount();
  const std::size_t references = System::ReferenceCountGet(*stream);
  {
    StreamBuf buf(stream);
    EXPECT_EQ(GCHandle::LiveCount(), liveHandles + 2);
    EXPECT_EQ(System::ReferenceCountGet(*stream), references + 1);
    EXPECT_EQ(stream->calls(), Calls{});
    buf.sputn("pending", 7);
  }
  EXPECT_EQ(GCHandle::LiveCount(), liveHandles);
  EXPECT_EQ(System::ReferenceCountGet(*stream), references);
  EXPECT_EQ(stream->calls(), Calls{});
}

// The same on a real stream: it stays open and empty.
TEST(StreamBufLifetime, DestructionLeavesMemoryStreamOpen) {
  const Ref<System::IO::MemoryStream> stream = gcnew<System::IO::MemoryStream>();
  {
    StreamBuf buf(stream);
    buf.sputn("pending", 7);
  }
  EXPECT_TRUE(stream->get_CanWrite());
  EXPECT_EQ(stream->get_Length(), 0);
}

// An allocation failing anywhere in construction frees the handles made so far and the
// buffer's reference on the stream.
TEST(StreamBufLifetime, ConstructionFailureFreesHandles) {
  const Ref<ScriptedStream> stream = gcnew<ScriptedStream>();
  const std::size_t liveHandles = GCHandle::LiveCount();
  const std::size_t references = System::ReferenceCountGet(*stream);
  std::size_t failures = 0;
  kal::test::allocationFailuresSweep([&] { StreamBuf buf(stream); },
                                     [&](std::size_t) {
                                       ++failures;
                                       EXPECT_EQ(GCHandle::LiveCount(), liveHandles);
                                       EXPECT_EQ(System::ReferenceCountGet(*stream), references);
                                     });
  EXPECT_GE(failures, 2u);  // at least the array and its elements
  EXPECT_EQ(GCHandle::LiveCount(), liveHandles);
  EXPECT_EQ(stream->calls(), Calls{});
}

// A null stream is accepted; every operation that uses it fails with the host's
// null-reference error, and destruction still frees both handles.
TEST(StreamBufLifetime, NullStreamFailsOnFirstUse) {
  const std::size_t liveHandles = GCHandle::LiveCount();
  {
    StreamBuf buf(nullptr);
    EXPECT_THROW(buf.sgetc(), System::NullReferenceException);
    EXPECT_THROW(buf.pubsync(), System::NullReferenceException);
    const std::string sBlock(kBlock, 'x');
    EXPECT_THROW(buf.sputn(sBlock.data(), kBlock), System::NullReferenceException);
  }
  EXPECT_EQ(GCHandle::LiveCount(), liveHandles);
}

// ---- Performance constraints

// One transfer array of 1024 bytes serves every Read and WriteAsync of a buffer, in both
// directions.
TEST(StreamBufTransfer, OneTransferArrayPerBuffer) {
  const Ref<ScriptedStream> stream = readingStream({1024, 7});
  StreamBuf buf(stream);
  std::string sInput(1031, '\0');
  ASSERT_EQ(buf.sgetn(sInput.data(), 1031), 1031);
  const std::vector<Byte> output = bytesPattern(2500);
  ASSERT_EQ(buf.sputn(pCharsOf(output), 2500), 2500);
  ASSERT_EQ(buf.pubsync(), 0);

  const std::vector<const cli::array<Byte>*> arrays = stream->arrays();
  ASSERT_EQ(arrays.size(), 5u);
  for (const cli::array<Byte>* pArray : arrays) {
    EXPECT_EQ(pArray, arrays.front());
  }
  EXPECT_EQ(arrays.front()->get_Length(), kBlock);
}

// No refill, overflow or flush allocates. The stream has room reserved for its records
// and completes every write with one task made in advance, so any allocation counted
// around the buffer operations is the buffer's own.
TEST(StreamBufTransfer, TransfersAllocateNothing) {
  const Ref<ScriptedStream> stream = readingStream({1024, 7, 1024, 0});
  stream->vCapacityReserve(64, 4096);
  StreamBufProbe buf(stream);
  std::string sInput(2055, '\0');
  const std::vector<Byte> output = bytesPattern(2500);
  std::streamsize got = 0;
  int end = 0;
  std::streamsize put = 0;
  int overflowed = 0;
  int synced = -1;

  const std::size_t allocations = kal::test::allocationsCount([&] {
    got = buf.sgetn(sInput.data(), 2055);
    end = buf.sgetc();
    put = buf.sputn(pCharsOf(output), 2500);
    overflowed = buf.overflow(Traits::eof());
    synced = buf.pubsync();
  });

  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(got, 2055);
  EXPECT_EQ(end, Traits::eof());
  EXPECT_EQ(put, 2500);
  EXPECT_NE(overflowed, Traits::eof());
  EXPECT_EQ(synced, 0);
  EXPECT_EQ(bytesOf(sInput), bytesPattern(2055));
  EXPECT_EQ(stream->written(), output);
  EXPECT_EQ(stream->calls().size(), 15u);
}

}  // namespace
