/*
 * Pins the texts, types and hierarchy of the exception classes. A table pairs each constructor
 * call with its expected dynamic type, message and parameter name, and one parameterized test
 * throws and checks each row. The remaining tests cover base classes, object names, copying and
 * assignment, the inner exceptions of an aggregate, and what() being called from several threads
 * on one shared exception.
 */
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <ostream>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "System/Exceptions.h"
#include "support/HostExpect.h"

namespace {

using System::Ref;
using System::String;
using System::literals::operator""_hs;

// One row of the table: an action that throws, and what the caught exception must report. The
// throw is deferred so that it happens inside the test's try block and not while the table is
// being built.
struct MessageCase {
  const char* name;
  std::function<void()> vThrow;
  // A type_info cannot be copied, so the row refers to it; the objects that typeid yields last
  // until the program ends. The reference member also means that a row can be copied but not
  // assigned.
  const std::type_info& type;
  const char* message;
  const char* paramName;  // nullptr: not an argument exception, or no name
};

// Test output names a case by its name.
void PrintTo(const MessageCase& c, std::ostream* pOut) {
  *pOut << c.name;
}

class ExceptionMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ExceptionMessageTest, HasTheHostMessageAndParameterName) {
  const MessageCase& c = GetParam();
  try {
    c.vThrow();
    // FAIL records the failure and returns from the test, so an action that does not throw never
    // reaches the checks below.
    FAIL() << "no exception";
  } catch (const System::Exception& error) {
    // Catching by base reference keeps the dynamic type, so throwing a class derived from the
    // expected one, or its base, fails here.
    EXPECT_EQ(typeid(error), c.type) << typeid(error).name();
    EXPECT_EQ(kal::test::utf8(error.get_Message()), c.message);
    // what() must give the same text as the message, as UTF-8 bytes. In the non-ASCII row U+00E9
    // becomes C3 A9. That expected literal is split after \xA9 because a hex escape takes in all
    // hex digits that follow, and the "c" of "chec" is one.
    EXPECT_STREQ(error.what(), c.message);
    // The parameter name is compared for argument exceptions alone; for other types the row's
    // paramName is ignored. A nullptr row expects the "<null>" text, which keeps a null name
    // distinct from the empty name in ArgumentEmptyParamNameAddsNothing.
    if (const auto* argument = dynamic_cast<const System::ArgumentException*>(&error)) {
      EXPECT_EQ(kal::test::utf8(argument->get_ParamName()), c.paramName ? c.paramName : "<null>");
    }
  }
}

// Builds the throwing action for a row. The arguments are taken by value and copied into the
// closure, because it runs long after the temporaries in the table's initializer are gone.
template <class E, class... Args>
std::function<void()> thrower(Args... args) {
  return [=] { throw E(args...); };
}

// Argument order depends on the type: ArgumentException takes the message first, while its null
// and out-of-range variants take the parameter name first, so a single text means different
// things. A null message is not the same as no message: no message gives the class's default text,
// null gives "Exception of type '...' was thrown." The parameter or object name line is still
// appended to either, after \r\n. ObjectDisposedException takes the object name first, and a null
// name adds no line.
const MessageCase kMessageCases[] = {
    {"ArgumentNullOneTextIsParamName", thrower<System::ArgumentNullException>(u"x"_hs),
     typeid(System::ArgumentNullException), "Value cannot be null.\r\nParameter name: x", "x"},
    {"ArgumentNullDefault", thrower<System::ArgumentNullException>(),
     typeid(System::ArgumentNullException), "Value cannot be null.", nullptr},
    {"ArgumentNullWithMessage", thrower<System::ArgumentNullException>(u"x"_hs, u"Gone."_hs),
     typeid(System::ArgumentNullException), "Gone.\r\nParameter name: x", "x"},
    {"ArgumentNullWithNullMessage", thrower<System::ArgumentNullException>(u"x"_hs, Ref<String>()),
     typeid(System::ArgumentNullException),
     "Exception of type 'System.ArgumentNullException' was thrown.\r\nParameter name: x", "x"},
    {"ArgumentOutOfRangeOneTextIsParamName",
     thrower<System::ArgumentOutOfRangeException>(u"count"_hs),
     typeid(System::ArgumentOutOfRangeException),
     "Specified argument was out of the range of valid values.\r\nParameter name: count", "count"},
    {"ArgumentOutOfRangeDefault", thrower<System::ArgumentOutOfRangeException>(),
     typeid(System::ArgumentOutOfRangeException),
     "Specified argument was out of the range of valid values.", nullptr},
    {"ArgumentOutOfRangeWithMessage",
     thrower<System::ArgumentOutOfRangeException>(u"n"_hs, u"Too big."_hs),
     typeid(System::ArgumentOutOfRangeException), "Too big.\r\nParameter name: n", "n"},
    {"ArgumentOneTextIsMessage", thrower<System::ArgumentException>(u"Bad."_hs),
     typeid(System::ArgumentException), "Bad.", nullptr},
    {"ArgumentWithParamName", thrower<System::ArgumentException>(u"Bad."_hs, u"p"_hs),
     typeid(System::ArgumentException), "Bad.\r\nParameter name: p", "p"},
    {"ArgumentEmptyParamNameAddsNothing",
     thrower<System::ArgumentException>(u"Bad."_hs, String::Empty()),
     typeid(System::ArgumentException), "Bad.", ""},
    {"ArgumentDefault", thrower<System::ArgumentException>(), typeid(System::ArgumentException),
     "Value does not fall within the expected range.", nullptr},
    {"ArgumentNullMessage", thrower<System::ArgumentException>(Ref<String>()),
     typeid(System::ArgumentException), "Exception of type 'System.ArgumentException' was thrown.",
     nullptr},
    {"ObjectDisposedNamed", thrower<System::ObjectDisposedException>(u"Item"_hs),
     typeid(System::ObjectDisposedException),
     "Cannot access a disposed object.\r\nObject name: 'Item'.", nullptr},
    {"ObjectDisposedUnnamed", thrower<System::ObjectDisposedException>(Ref<String>()),
     typeid(System::ObjectDisposedException), "Cannot access a disposed object.", nullptr},
    {"ObjectDisposedWithMessage",
     thrower<System::ObjectDisposedException>(Ref<String>(), u"Cannot access a closed Stream."_hs),
     typeid(System::ObjectDisposedException), "Cannot access a closed Stream.", nullptr},
    {"ObjectDisposedNullMessage",
     thrower<System::ObjectDisposedException>(u"Node"_hs, Ref<String>()),
     typeid(System::ObjectDisposedException),
     "Exception of type 'System.ObjectDisposedException' was thrown.\r\nObject name: 'Node'.",
     nullptr},
    {"KeyNotFound", thrower<System::Collections::Generic::KeyNotFoundException>(),
     typeid(System::Collections::Generic::KeyNotFoundException),
     "The given key was not present in the dictionary.", nullptr},
    {"KeyNotFoundNullMessage",
     thrower<System::Collections::Generic::KeyNotFoundException>(Ref<String>()),
     typeid(System::Collections::Generic::KeyNotFoundException),
     "Exception of type 'System.Collections.Generic.KeyNotFoundException' was thrown.", nullptr},
    {"NullReference", thrower<System::NullReferenceException>(),
     typeid(System::NullReferenceException),
     "Object reference not set to an instance of an object.", nullptr},
    {"InvalidOperationDefault", thrower<System::InvalidOperationException>(),
     typeid(System::InvalidOperationException),
     "Operation is not valid due to the current state of the object.", nullptr},
    {"InvalidOperationNullMessage", thrower<System::InvalidOperationException>(Ref<String>()),
     typeid(System::InvalidOperationException),
     "Exception of type 'System.InvalidOperationException' was thrown.", nullptr},
    {"NotSupported", thrower<System::NotSupportedException>(),
     typeid(System::NotSupportedException), "Specified method is not supported.", nullptr},
    {"Overflow", thrower<System::OverflowException>(), typeid(System::OverflowException),
     "Arithmetic operation resulted in an overflow.", nullptr},
    {"IndexOutOfRange", thrower<System::IndexOutOfRangeException>(),
     typeid(System::IndexOutOfRangeException), "Index was outside the bounds of the array.",
     nullptr},
    {"IODefault", thrower<System::IO::IOException>(), typeid(System::IO::IOException),
     "I/O error occurred.", nullptr},
    {"IONullMessage", thrower<System::IO::IOException>(Ref<String>()),
     typeid(System::IO::IOException), "Exception of type 'System.IO.IOException' was thrown.",
     nullptr},
    {"IONonAsciiMessageIsUtf8InWhat", thrower<System::IO::IOException>(u"\u00E9chec \U0001F4BE"_hs),
     typeid(System::IO::IOException),
     "\xC3\xA9"
     "chec \xF0\x9F\x92\xBE",
     nullptr},
    {"Aggregate", thrower<System::AggregateException>(std::vector<std::exception_ptr>()),
     typeid(System::AggregateException), "One or more errors occurred.", nullptr},
    {"SystemDefault", thrower<System::SystemException>(), typeid(System::SystemException),
     "System error.", nullptr},
    {"ExceptionDefault", thrower<System::Exception>(), typeid(System::Exception),
     "Exception of type 'System.Exception' was thrown.", nullptr},
};

// The generator turns a row's name into the test name suffix, so a new row needs a name that no
// other row uses.
INSTANTIATE_TEST_SUITE_P(Cases, ExceptionMessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The base classes decide which handlers catch an exception, so changing one silently redirects
// existing catch blocks. The static_asserts stop the build if that happens.
TEST(ExceptionsTest, FollowTheHostHierarchyAndAreStdExceptions) {
  static_assert(std::is_base_of_v<System::ArgumentException, System::ArgumentNullException>);
  static_assert(std::is_base_of_v<System::ArgumentException, System::ArgumentOutOfRangeException>);
  static_assert(std::is_base_of_v<System::SystemException, System::ArgumentException>);
  // A handler for InvalidOperationException therefore also receives disposed-object errors and
  // must come after a handler for the narrower type.
  static_assert(
      std::is_base_of_v<System::InvalidOperationException, System::ObjectDisposedException>);
  static_assert(std::is_base_of_v<System::ArithmeticException, System::OverflowException>);
  static_assert(std::is_base_of_v<System::SystemException, System::IO::IOException>);
  static_assert(std::is_base_of_v<std::exception, System::Exception>);
  // is_base_of also holds for private or ambiguous bases, which a handler cannot catch. A real
  // throw shows that std::exception is an accessible and unambiguous base.
  EXPECT_THROW(throw System::ArgumentNullException(u"x"_hs), std::exception);
}

TEST(ExceptionsTest, ObjectNameIsEmptyNotNullWhenNoneWasGiven) {
  // A null name is reported as an empty string; utf8() would print "<null>" if the null came
  // through.
  EXPECT_EQ(kal::test::utf8(System::ObjectDisposedException(nullptr).get_ObjectName()), "");
  EXPECT_EQ(kal::test::utf8(System::ObjectDisposedException(u"Node"_hs).get_ObjectName()), "Node");
}

TEST(ExceptionsTest, CopiesKeepMessageAndParameterName) {
  // With a null message the text is made from the type name, so this copy must carry over both the
  // generated part and the parameter name.
  const System::ArgumentException withNullMessage(Ref<String>(), u"p"_hs);
  const System::ArgumentException copy = withNullMessage;
  EXPECT_EQ(kal::test::utf8(copy.get_Message()),
            "Exception of type 'System.ArgumentException' was thrown.\r\nParameter name: p");
  EXPECT_EQ(kal::test::utf8(copy.get_ParamName()), "p");

  System::ArgumentException assigned;
  // Reading what() before the assignment matters: a text cached by this call would be stale
  // afterwards, and the check below would then see it.
  EXPECT_STREQ(assigned.what(), "Value does not fall within the expected range.");
  assigned = System::ArgumentException(u"Bad."_hs, u"q"_hs);
  EXPECT_STREQ(assigned.what(), "Bad.\r\nParameter name: q") << "what() follows an assignment";
}

TEST(ExceptionsTest, AggregateKeepsItsInnerExceptionsInOrder) {
  const std::exception_ptr first = std::make_exception_ptr(System::IO::IOException(u"1"_hs));
  const std::exception_ptr second = std::make_exception_ptr(System::NotSupportedException());
  const System::AggregateException aggregate({first, second});
  // This is an ASSERT because the lines below index elements 0 and 1, which must not be read if
  // the list is shorter.
  ASSERT_EQ(aggregate.get_InnerExceptions().size(), 2u);
  // Two exception_ptr values are equal when they refer to the same exception object, so this
  // checks identity and not merely equal texts.
  EXPECT_EQ(aggregate.get_InnerExceptions()[0], first);
  EXPECT_EQ(aggregate.get_InnerExceptions()[1], second);
  EXPECT_EQ(aggregate.get_InnerException(), first);
  // An empty aggregate has no first element to return, so the single inner exception is null.
  EXPECT_EQ(System::AggregateException({}).get_InnerException(), nullptr);
}

TEST(ExceptionsTest, AggregateRejectsANullInnerException) {
  const std::exception_ptr failure = std::make_exception_ptr(System::NotSupportedException());
  // The null comes second, so a check of the first element alone would miss it.
  EXPECT_THROW_MSG(System::AggregateException({failure, nullptr}), System::ArgumentException,
                   "An element of innerExceptions was null.");
}

TEST(ExceptionsTest, WhatOfOneExceptionMayBeReadOnManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  // All the threads rethrow this one exception. Where rethrow_exception does not copy it, they
  // call what() on the same object, so a text built lazily without synchronization would be a data
  // race.
  const std::exception_ptr shared =
      std::make_exception_ptr(System::ArgumentNullException(u"stream"_hs));
  // The latch opens once all 8 threads have arrived, which makes their what() calls likely to
  // overlap.
  std::latch start(kThreads);
  // Sized before the threads start, so each thread writes its own element and neither a lock nor a
  // reallocation is involved.
  std::vector<std::string> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it; the other locals are
    // captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      try {
        std::rethrow_exception(shared);
      } catch (const std::exception& error) {
        seen[i] = error.what();
      }
    });
  }
  // Joining comes before the results are read, since it makes the threads' writes visible here.
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const std::string& text : seen) {
    EXPECT_EQ(text, "Value cannot be null.\r\nParameter name: stream");
  }
}

}  // namespace
