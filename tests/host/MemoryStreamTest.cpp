/*
 * Exercises the in-memory stream through its public calls: position and length arithmetic, buffer
 * growth, streams laid over a caller's array, closing, and argument checks. The fixture starts
 * each test with an empty, growable stream, and its helpers turn literals into byte arrays and
 * back so that expectations read as text. Writing and reading share one position, so a test that
 * writes and then wants the bytes back must move the position first or take the entire contents.
 * Tests over a caller's array build their own streams. Two tables feed the parameterized tests:
 * one holds seeks, the other holds bad arguments and is crossed with the operations that take an
 * array range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>

#include "System/Exceptions.h"
#include "System/IO/MemoryStream.h"
#include "support/HostExpect.h"

namespace {

using namespace std::string_view_literals;
using System::Byte;
using System::gcnew;
using System::Ref;
using System::IO::MemoryStream;
using System::IO::SeekOrigin;
using ByteArray = cli::array<Byte>;

constexpr const char* kClosed = "Cannot access a closed Stream.";
// Also expected from SetLength on a closed stream, not just from a stream built read-only.
constexpr const char* kNotWritable = "Stream does not support writing.";
constexpr const char* kNotExpandable = "Memory stream is not expandable.";

// The array gets the exact size of the view with no terminator, so zero bytes inside the view are
// kept.
Ref<ByteArray> bytes(std::string_view text) {
  Ref<ByteArray> array = gcnew<ByteArray>(static_cast<int>(text.size()));
  std::memcpy(array->data(), text.data(), text.size());
  return array;
}

// A negative count takes the entire array. Any other count must not exceed the array length, since
// nothing here checks it. The size is passed explicitly, so zero bytes stay in the result instead
// of ending it.
std::string text(const Ref<ByteArray>& array, int count = -1) {
  return std::string(reinterpret_cast<const char*>(array->data()),
                     static_cast<std::size_t>(count < 0 ? array->get_Length() : count));
}

class MemoryStreamTest : public ::testing::Test {
 protected:
  // Writes at the current position and leaves the position behind the last byte written.
  void vWrite(std::string_view data) {
    m_stream->Write(bytes(data), 0, static_cast<int>(data.size()));
  }
  // ToArray starts at byte 0 wherever the position is and still works after Close, so tests can
  // use this without moving the stream.
  std::string contents() { return text(m_stream->ToArray()); }
  // Reads up to `count` bytes from the current position.
  std::string read(int count) {
    // The buffer has room for the full request, but only the number of bytes Read reports becomes
    // text. A short read therefore gives a shorter string, not one padded with zeros.
    Ref<ByteArray> buffer = gcnew<ByteArray>(count);
    return text(buffer, m_stream->Read(buffer, 0, count));
  }

  // googletest builds a new fixture object for each test, so position, length and closed state do
  // not carry over.
  Ref<MemoryStream> m_stream = gcnew<MemoryStream>();
};

TEST_F(MemoryStreamTest, WritesReadsAndSeeks) {
  EXPECT_TRUE(m_stream->get_CanRead());
  EXPECT_TRUE(m_stream->get_CanWrite());
  EXPECT_TRUE(m_stream->get_CanSeek());
  vWrite("abcdef");
  EXPECT_EQ(m_stream->get_Position(), 6);
  EXPECT_EQ(m_stream->get_Length(), 6);
  // The write left the position at 6, equal to the length, so a request for four bytes returns
  // zero and does not throw.
  EXPECT_EQ(read(4), "") << "nothing is left after the position";

  EXPECT_EQ(m_stream->Seek(2, SeekOrigin::Begin), 2);
  EXPECT_EQ(read(3), "cde");
  EXPECT_EQ(m_stream->get_Position(), 5);
  EXPECT_EQ(read(8), "f") << "a read returns what is there";

  // Two bytes from position 1 end at 3, inside the length of 6, so b and c are replaced and the
  // length stays.
  m_stream->set_Position(1);
  vWrite("XY");
  EXPECT_EQ(contents(), "aXYdef");
  EXPECT_EQ(m_stream->get_Length(), 6);
}

TEST_F(MemoryStreamTest, ReadsIntoTheGivenPartOfTheArray) {
  vWrite("abc");
  m_stream->set_Position(0);
  // The dots mark bytes that Read must leave alone: with offset 2 and count 3 only indexes 2 to 4
  // may change.
  Ref<ByteArray> buffer = bytes("......");
  EXPECT_EQ(m_stream->Read(buffer, 2, 3), 3);
  EXPECT_EQ(text(buffer), "..abc.");
  // Offset 6 equals the array length, which is still valid when count is 0. An offset beyond the
  // length is rejected even then, as the row OffsetPastTheArray shows.
  EXPECT_EQ(m_stream->Read(buffer, 6, 0), 0);
}

// One seek in a ten-byte stream: the stream is put at start, then moved by offset from origin, and
// position is the absolute result.
struct SeekCase {
  const char* name;
  std::int64_t start;
  std::int64_t offset;
  SeekOrigin origin;
  std::int64_t position;
};

// Test output names a case by its name.
void PrintTo(const SeekCase& c, std::ostream* pOut) {
  *pOut << c.name;
}

class MemoryStreamSeekTest : public MemoryStreamTest,
                             public ::testing::WithParamInterface<SeekCase> {};

TEST_P(MemoryStreamSeekTest, MovesToTheOffsetFromTheOrigin) {
  const SeekCase& c = GetParam();
  // The End rows depend on this length of 10: -3 gives 7 and 5 gives 15. A different text length
  // would need new expected values.
  vWrite("0123456789");
  m_stream->set_Position(c.start);
  EXPECT_EQ(m_stream->Seek(c.offset, c.origin), c.position);
  EXPECT_EQ(m_stream->get_Position(), c.position);
  EXPECT_EQ(m_stream->get_Length(), 10) << "seeking never changes the length";
}

// Only the Current rows depend on start, such as 4 + 2 = 6. Begin and End rows use a start that
// differs from the result, so a seek that did nothing would fail. Positions past the end, 25 and
// 15, are legal.
const SeekCase kSeekCases[] = {
    {"BeginZero", 7, 0, SeekOrigin::Begin, 0},
    {"BeginInside", 7, 3, SeekOrigin::Begin, 3},
    {"BeginPastTheEnd", 0, 25, SeekOrigin::Begin, 25},
    {"CurrentForward", 4, 2, SeekOrigin::Current, 6},
    {"CurrentBackToStart", 4, -4, SeekOrigin::Current, 0},
    {"EndBack", 0, -3, SeekOrigin::End, 7},
    {"EndPastTheEnd", 0, 5, SeekOrigin::End, 15},
};

// The row name becomes part of the test name, so it must be unique in the table and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryStreamSeekTest, ::testing::ValuesIn(kSeekCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryStreamTest, SeekRejectsPositionsBeforeTheStartAndBadOrigins) {
  // Position and length are both 3 now, so -4 gives -1 from Current as well as from End, just
  // below the start.
  vWrite("abc");
  const char* kBeforeBegin =
      "An attempt was made to move the position before the beginning of the stream.";
  EXPECT_THROW_MSG(m_stream->Seek(-1, SeekOrigin::Begin), System::IO::IOException, kBeforeBegin);
  EXPECT_THROW_MSG(m_stream->Seek(-4, SeekOrigin::Current), System::IO::IOException, kBeforeBegin);
  EXPECT_THROW_MSG(m_stream->Seek(-4, SeekOrigin::End), System::IO::IOException, kBeforeBegin);
  // The cast makes an origin that is none of Begin, Current and End.
  EXPECT_THROW_MSG(m_stream->Seek(0, static_cast<SeekOrigin>(7)), System::ArgumentException,
                   "Invalid seek origin.");
  // This is 2147483648, one more than the largest int. The shift is done in 64 bits because the
  // value does not fit in an int.
  EXPECT_THROW(m_stream->Seek(std::int64_t{1} << 31, SeekOrigin::Begin),
               System::ArgumentOutOfRangeException);
  EXPECT_EQ(m_stream->get_Position(), 3) << "a rejected seek leaves the position";
}

TEST_F(MemoryStreamTest, PositionRejectsNegativeAndTooLargeValues) {
  EXPECT_THROW_MSG(m_stream->set_Position(-1), System::ArgumentOutOfRangeException,
                   "Non-negative number required.\r\nParameter name: value");
  // One above the highest position accepted: 2147483647 itself can be set, and the length limit
  // test relies on that.
  EXPECT_THROW_MSG(
      m_stream->set_Position(std::int64_t{1} << 31), System::ArgumentOutOfRangeException,
      "Stream length must be non-negative and less than 2^31 - 1 - origin.\r\nParameter name: "
      "value");
}

TEST_F(MemoryStreamTest, WritingPastTheEndFillsTheGapWithZeros) {
  vWrite("abcdef");
  m_stream->SetLength(2);  // the old bytes stay in the buffer behind the new end
  EXPECT_EQ(m_stream->get_Position(), 2) << "a shorter length pulls the position back";
  // The position is now two bytes past the length of 2. The write must clear bytes 2 and 3, which
  // held c and d, or the old text would reappear in the gap.
  m_stream->set_Position(4);
  vWrite("x");
  // The sv suffix keeps the embedded zeros; a plain literal would be cut at the first one and
  // compare as "ab".
  EXPECT_EQ(contents(), "ab\0\0x"sv);
}

TEST_F(MemoryStreamTest, SetLengthGrowsWithZerosAndKeepsThePosition) {
  vWrite("abcd");
  // Shrinking first leaves old bytes behind the end, so growing to 3 has to clear them and not
  // merely move the length. The position drops from 4 to 1 here and stays there when the length
  // grows.
  m_stream->SetLength(1);
  m_stream->SetLength(3);
  EXPECT_EQ(contents(), "a\0\0"sv);
  EXPECT_EQ(m_stream->get_Position(), 1);
  EXPECT_THROW(m_stream->SetLength(-1), System::ArgumentOutOfRangeException);
}

TEST_F(MemoryStreamTest, GrowsAsTheHostRuntimeDoes) {
  EXPECT_EQ(m_stream->get_Capacity(), 0);
  // One byte is needed, but the first growth goes straight to the minimum of 256.
  vWrite("a");
  EXPECT_EQ(m_stream->get_Capacity(), 256) << "at least 256 bytes";
  // 1 + 256 = 257 bytes are needed. Doubling 256 gives 512, which is more, so the doubled size
  // wins.
  vWrite(std::string(256, 'b'));
  EXPECT_EQ(m_stream->get_Capacity(), 512) << "at least double";
  // 257 + 1500 = 1757 bytes are needed. Doubling 512 gives only 1024, so the capacity becomes the
  // exact need.
  vWrite(std::string(1500, 'c'));
  EXPECT_EQ(m_stream->get_Capacity(), 1757) << "what is needed when that is more";
  // Compares the entire contents to show that the bytes survived each move to a larger buffer.
  EXPECT_EQ(contents(), "a" + std::string(256, 'b') + std::string(1500, 'c'));

  const Ref<MemoryStream> sized = gcnew<MemoryStream>(10);
  EXPECT_EQ(sized->get_Capacity(), 10);
  EXPECT_EQ(sized->get_Length(), 0);
}

TEST_F(MemoryStreamTest, WriteThatWouldPassTheLengthLimitThrows) {
  // Setting the position alone does not change the length, so this value can be reached without
  // writing two gigabytes. One more byte would make the end 2147483648, beyond what an int holds.
  m_stream->set_Position(std::numeric_limits<int>::max());
  EXPECT_THROW_MSG(vWrite("x"), System::IO::IOException, "Stream was too long.");
  EXPECT_EQ(m_stream->get_Length(), 0);
}

TEST(MemoryStreamConstructionTest, RejectsNegativeCapacityAndNullArray) {
  EXPECT_THROW_MSG(gcnew<MemoryStream>(-1), System::ArgumentOutOfRangeException,
                   "Capacity must be positive.\r\nParameter name: capacity");
  // The typed null reference selects the constructor that takes an array.
  EXPECT_THROW_MSG(gcnew<MemoryStream>(Ref<ByteArray>()), System::ArgumentNullException,
                   "Buffer cannot be null.\r\nParameter name: buffer");
}

TEST(MemoryStreamOverArrayTest, ReadsAndWritesTheArrayInPlaceWithoutGrowing) {
  const Ref<ByteArray> array = bytes("abcd");
  const Ref<MemoryStream> stream = gcnew<MemoryStream>(array);
  EXPECT_EQ(stream->get_Length(), 4);
  EXPECT_EQ(stream->get_Capacity(), 4);
  stream->Write(bytes("XY"), 0, 2);
  EXPECT_EQ(text(array), "XYcd") << "the caller's array is the stream's storage";

  // The position is 2, so three bytes would end at 5 in an array of 4. The write fails as a whole:
  // the checks below find neither a partial copy nor a moved position.
  EXPECT_THROW_MSG(stream->Write(bytes("123"), 0, 3), System::NotSupportedException,
                   kNotExpandable);
  EXPECT_EQ(text(array), "XYcd");
  EXPECT_EQ(stream->get_Position(), 2);
  EXPECT_THROW_MSG(stream->SetLength(5), System::NotSupportedException, kNotExpandable);

  // A fixed array limits the capacity, not the length. After shrinking to 3, a write at position 3
  // may extend the length back to 4, and it overwrites the old d.
  stream->SetLength(3);
  stream->set_Position(3);
  stream->Write(bytes("!"), 0, 1);
  EXPECT_EQ(text(stream->ToArray()), "XYc!");
}

TEST(MemoryStreamOverArrayTest, CopiesCorrectlyWhenTheCallerPassesTheSameArray) {
  const Ref<ByteArray> array = bytes("abcdef");
  const Ref<MemoryStream> stream = gcnew<MemoryStream>(array);
  stream->set_Position(2);
  // Source bytes 0 to 3 overlap target bytes 2 to 5. A plain forward byte loop would read bytes it
  // had already overwritten and give "ababab", so the copy must handle overlap.
  stream->Write(array, 0, 4);
  EXPECT_EQ(text(array), "ababcd");

  const Ref<ByteArray> other = bytes("abcdef");
  const Ref<MemoryStream> reader = gcnew<MemoryStream>(other);
  // The same overlap in the other direction: the stream's storage is the source and the caller's
  // range in the same array is the target.
  EXPECT_EQ(reader->Read(other, 2, 4), 4);
  EXPECT_EQ(text(other), "ababcd");
}

TEST(MemoryStreamOverArrayTest, ReadOnlyFormRejectsWrites) {
  // The second argument false makes the stream read-only, while reading and ToArray go on working.
  const Ref<MemoryStream> stream = gcnew<MemoryStream>(bytes("abc"), false);
  EXPECT_TRUE(stream->get_CanRead());
  EXPECT_FALSE(stream->get_CanWrite());
  EXPECT_THROW_MSG(stream->Write(bytes("x"), 0, 1), System::NotSupportedException, kNotWritable);
  EXPECT_THROW_MSG(stream->SetLength(1), System::NotSupportedException, kNotWritable);
  // The missing write support arrives through the task, unlike bad arguments, which WriteAsync
  // throws directly. GetResult then rethrows the exception without a wrapper.
  const Ref<System::Threading::Tasks::Task> task = stream->WriteAsync(bytes("x"), 0, 1);
  EXPECT_TRUE(task->get_IsFaulted());
  EXPECT_THROW(task->GetAwaiter().GetResult(), System::NotSupportedException);
  EXPECT_EQ(text(stream->ToArray()), "abc");
}

TEST_F(MemoryStreamTest, AfterCloseOnlyToArrayAndTheCapabilitiesWork) {
  vWrite("abc");
  m_stream->Close();
  EXPECT_FALSE(m_stream->get_CanRead());
  EXPECT_FALSE(m_stream->get_CanWrite());
  EXPECT_FALSE(m_stream->get_CanSeek());
  EXPECT_EQ(contents(), "abc");
  EXPECT_NO_THROW(m_stream->Flush());
  EXPECT_NO_THROW(m_stream->Close()) << "closing twice is allowed";

  // Four bytes make the ranges of the calls below valid, so that the closed state is what they
  // report. The last Read asks for 5 of these 4 bytes and gets the argument error instead.
  const Ref<ByteArray> buffer = gcnew<ByteArray>(4);
  EXPECT_THROW_MSG(m_stream->get_Length(), System::ObjectDisposedException, kClosed);
  EXPECT_THROW_MSG(m_stream->get_Position(), System::ObjectDisposedException, kClosed);
  EXPECT_THROW_MSG(m_stream->set_Position(0), System::ObjectDisposedException, kClosed);
  EXPECT_THROW_MSG(m_stream->Seek(0, SeekOrigin::Begin), System::ObjectDisposedException, kClosed);
  EXPECT_THROW_MSG(m_stream->get_Capacity(), System::ObjectDisposedException, kClosed);
  EXPECT_THROW_MSG(m_stream->Read(buffer, 0, 4), System::ObjectDisposedException, kClosed);
  EXPECT_THROW_MSG(m_stream->Write(buffer, 0, 4), System::ObjectDisposedException, kClosed);
  // As in the host: SetLength finds the stream not writable, and argument errors come first.
  EXPECT_THROW_MSG(m_stream->SetLength(1), System::NotSupportedException, kNotWritable);
  EXPECT_THROW(m_stream->set_Position(-1), System::ArgumentOutOfRangeException);
  EXPECT_THROW(m_stream->Read(buffer, 0, 5), System::ArgumentException);
}

TEST_F(MemoryStreamTest, DisposeClosesTheStream) {
  // Calls Dispose through the interface, which must have the same effect as Close.
  System::IDisposable& disposable = *m_stream;
  disposable.Dispose();
  EXPECT_FALSE(m_stream->get_CanRead());
  EXPECT_THROW(m_stream->get_Length(), System::ObjectDisposedException);
}

TEST_F(MemoryStreamTest, WriteAsyncWritesAndCompletes) {
  // Offset 1 and count 2 pick "bc" from "abcd", so an ignored offset or count would show in the
  // contents.
  const Ref<System::Threading::Tasks::Task> task = m_stream->WriteAsync(bytes("abcd"), 1, 2);
  EXPECT_TRUE(task->get_IsCompleted());
  EXPECT_NO_THROW(task->Wait());
  EXPECT_EQ(contents(), "bc");
}

TEST_F(MemoryStreamTest, WriteAsyncOnAClosedStreamReturnsAFaultedTask) {
  m_stream->Close();
  // Declared outside the assertion so that the task outlives it and can be waited for below.
  Ref<System::Threading::Tasks::Task> task;
  ASSERT_NO_THROW(task = m_stream->WriteAsync(bytes("x"), 0, 1));
  try {
    task->Wait();
    FAIL() << "no exception";
  } catch (const System::AggregateException& aggregate) {
    // Wait wraps the failure in an AggregateException; rethrowing the inner one lets its type and
    // message be checked.
    EXPECT_THROW_MSG(std::rethrow_exception(aggregate.get_InnerException()),
                     System::ObjectDisposedException, kClosed);
  }
}

// The argument checks of Read, Write and WriteAsync, which all throw at once.
struct ArgumentCase {
  const char* name;
  int arrayLength;  // -1: null array
  int offset;
  int count;
  // A type_info cannot be copied, so the row keeps a reference. The object named by typeid lives
  // until the program ends.
  const std::type_info& type;
  const char* message;
};

// Test output names a case by its name.
void PrintTo(const ArgumentCase& c, std::ostream* pOut) {
  *pOut << c.name;
}

// The values index the name table in operationName, so a new operation needs its name at the same
// place there.
enum class Operation { Read, Write, WriteAsync };

const char* operationName(Operation operation) {
  static const char* const kNames[] = {"Read", "Write", "WriteAsync"};
  return kNames[static_cast<int>(operation)];
}

void PrintTo(Operation operation, std::ostream* pOut) {
  *pOut << operationName(operation);
}

// Each test gets one operation paired with one row, so a row must hold for Read, Write and
// WriteAsync alike.
class MemoryStreamArgumentTest
    : public MemoryStreamTest,
      public ::testing::WithParamInterface<std::tuple<Operation, ArgumentCase>> {};

TEST_P(MemoryStreamArgumentTest, ThrowsAtOnceAndChangesNothing) {
  const auto& [operation, c] = GetParam();
  vWrite("abc");
  // With the position at 0 and three bytes ahead, even a partial read or write would move the
  // position or alter the contents checked at the end.
  m_stream->set_Position(0);
  const Ref<ByteArray> buffer = c.arrayLength < 0 ? nullptr : gcnew<ByteArray>(c.arrayLength);
  try {
    switch (operation) {
      case Operation::Read:
        m_stream->Read(buffer, c.offset, c.count);
        break;
      case Operation::Write:
        m_stream->Write(buffer, c.offset, c.count);
        break;
      case Operation::WriteAsync:
        // The task is dropped because the exception is expected from the call itself; a faulted
        // task would lead to the failure below.
        m_stream->WriteAsync(buffer, c.offset, c.count);
        break;
    }
    FAIL() << "no exception";
  } catch (const System::ArgumentException& error) {
    // typeid on the caught reference gives the dynamic type. A row that expects ArgumentException
    // therefore fails if a derived type is thrown, although the handler catches both.
    EXPECT_EQ(typeid(error), c.type);
    EXPECT_EQ(kal::test::utf8(error.get_Message()), c.message);
  }
  EXPECT_EQ(contents(), "abc");
  EXPECT_EQ(m_stream->get_Position(), 0);
}

// The range rows use an array of 4: offset 2 with count 3 ends at 5, and offset 5 is outside even
// with count 0. Their message names no parameter, because offset and count are wrong only in
// relation to the array.
const ArgumentCase kArgumentCases[] = {
    {"NullArray", -1, 0, 0, typeid(System::ArgumentNullException),
     "Buffer cannot be null.\r\nParameter name: buffer"},
    {"NegativeOffset", 4, -1, 1, typeid(System::ArgumentOutOfRangeException),
     "Non-negative number required.\r\nParameter name: offset"},
    {"NegativeCount", 4, 0, -1, typeid(System::ArgumentOutOfRangeException),
     "Non-negative number required.\r\nParameter name: count"},
    {"RangePastTheArray", 4, 2, 3, typeid(System::ArgumentException),
     "Offset and length were out of bounds for the array or count is greater than the number "
     "of elements from index to the end of the source collection."},
    {"OffsetPastTheArray", 4, 5, 0, typeid(System::ArgumentException),
     "Offset and length were out of bounds for the array or count is greater than the number "
     "of elements from index to the end of the source collection."},
};

std::string argumentCaseName(
    const ::testing::TestParamInfo<std::tuple<Operation, ArgumentCase>>& info) {
  // Joins operation and row, as in "ReadNullArray", because the row name alone would occur three
  // times.
  return std::string(operationName(std::get<0>(info.param))) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryStreamArgumentTest,
                         ::testing::Combine(::testing::Values(Operation::Read, Operation::Write,
                                                              Operation::WriteAsync),
                                            ::testing::ValuesIn(kArgumentCases)),
                         argumentCaseName);

}  // namespace
