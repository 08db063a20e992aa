// The bridge's text conversions: null and empty texts, a table of well-formed texts both
// ways, ill-formed input in both directions, the length bound and allocation failure.
#include "bridge/StringConvert.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "kal/str/UtfError.h"
#include "support/AllocationControl.h"
#include "support/HostExpect.h"

namespace {

using namespace std::string_literals;
using namespace System::literals;
using kal::bridge::to_hostString;
using kal::bridge::to_utf8String;
using kal::bridge::to_wideString;
using kal::test::kNullText;
using kal::test::unitsOf;

// A null host reference is an error for both conversions and is not treated as an empty text,
// which the next test accepts.
TEST(StringConvertNullTest, HostNullIsRejectedWithTheFixedText) {
  EXPECT_THROW_PARAM(to_wideString(nullptr), System::ArgumentNullException, kNullText);
  EXPECT_THROW_PARAM(to_utf8String(nullptr), System::ArgumentNullException, kNullText);
}

TEST(StringConvertEmptyTest, EmptyTextStaysEmptyAndNeverNull) {
  EXPECT_EQ(to_wideString(u""_hs), u"");
  EXPECT_EQ(to_utf8String(u""_hs), "");
  // The two argument types select the UTF-8 and the UTF-16 overload of to_hostString.
  EXPECT_EQ(unitsOf(to_hostString(std::string())), u"");
  EXPECT_EQ(unitsOf(to_hostString(std::u16string())), u"");
}

// One text in both encodings. sUtf16 and sUtf8 have to describe the same code points, since each
// is the expected result for the other. sName also becomes part of the test's name, so it must be
// unique and hold only letters and digits.
struct TextCase {
  std::string sName;
  std::u16string sUtf16;
  std::string sUtf8;
};
// GoogleTest finds this through the argument's namespace and prints the row's name in place of its
// texts, which may run to thousands of characters.
void PrintTo(const TextCase& textCase, std::ostream* os) {
  *os << textCase.sName;
}

// Serves char and char16_t alike. sPart is read up to its terminating NUL, so a part with a NUL
// inside would be cut short; a count of zero or less gives an empty string.
template <class TChar>
std::basic_string<TChar> repeated(const TChar* sPart, int times) {
  std::basic_string<TChar> sWhole;
  for (int i = 0; i < times; ++i) {
    sWhole += sPart;
  }
  return sWhole;
}

// Escapes are used where the exact units matter. The pair D83D DE00 stands for 0x10000 + (0x3D <<
// 10) + 0x200 = U+1F600, which is F0 9F 98 80 in UTF-8. EncodingBoundaries takes the code points
// on both sides of each change in length (7F/80, 7FF/800, FFFF/10000), those next to the surrogate
// range (D7FF, E000) and the highest one, 10FFFF.
std::vector<TextCase> textCases() {
  // The rows with a NUL need the s suffix, which keeps the literal's full length. Without it the
  // string would be built up to the first NUL, and "ab\0cd" would become "ab". The last row
  // differs in length between the forms: 5000 units against 10000 bytes.
  return {
      {"Ascii", u"Definition item 42", "Definition item 42"},
      {"Latin", u"Grüße, façade, Ångström", "Grüße, façade, Ångström"},
      {"Cjk", u"漢字かな交じり文", "漢字かな交じり文"},
      {"SurrogatePairIsOneFourByteSequence", std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {"Mixed", u"a é 中 😀 z", "a é 中 😀 z"},
      {"NulInMiddleKeepsWhatFollows", u"ab\0cd"s, "ab\0cd"s},
      {"OnlyNul", u"\0"s, "\0"s},
      {"EncodingBoundaries", u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80"
       "\xF4\x8F\xBF\xBF"},
      {"Long", repeated(u"é", 5000), repeated("\xC3\xA9", 5000)},
  };
}

// Runs every row of textCases through both directions below, so a new row is tested each way
// without further code.
class StringConvertTextTest : public ::testing::TestWithParam<TextCase> {};

// Into the model: the wide string holds the units one for one, the UTF-8 text is exact.
TEST_P(StringConvertTextTest, HostToModel) {
  const System::Ref<System::String> sHost = System::String::From(GetParam().sUtf16);
  EXPECT_EQ(to_wideString(sHost), GetParam().sUtf16);
  EXPECT_EQ(to_utf8String(sHost), GetParam().sUtf8);
}

// Out of the model, from either native form, back to the same units.
TEST_P(StringConvertTextTest, ModelToHost) {
  // Both overloads must arrive at the same units, whichever native form the text started from.
  EXPECT_EQ(unitsOf(to_hostString(GetParam().sUtf8)), GetParam().sUtf16);
  EXPECT_EQ(unitsOf(to_hostString(GetParam().sUtf16)), GetParam().sUtf16);
}

INSTANTIATE_TEST_SUITE_P(Texts, StringConvertTextTest, ::testing::ValuesIn(textCases()),
                         [](const auto& info) { return info.param.sName; });

// An input that must be refused, with the position the error has to report. index counts elements
// of TChar, so UTF-16 units in one table and bytes in the other, and points to the start of the
// bad sequence, not to the place where it was noticed.
template <class TChar>
struct IllFormedCase {
  std::string sName;
  std::basic_string<TChar> sInput;
  std::size_t index;
};
// A template, so that one printer serves both element types.
template <class TChar>
void PrintTo(const IllFormedCase<TChar>& illFormed, std::ostream* os) {
  *os << illFormed.sName;
}

class StringConvertIllFormedHostTest : public ::testing::TestWithParam<IllFormedCase<char16_t>> {};

// The converter's error reaches the caller unchanged: type and index.
TEST_P(StringConvertIllFormedHostTest, RaisesTheConvertersError) {
  // Built outside the expectation, so the error can only come from the conversion. A host string
  // accepts unpaired surrogates; UTF-8 has no form for them.
  const System::Ref<System::String> sHost = System::String::From(GetParam().sInput);
  EXPECT_THROW_THAT(to_utf8String(sHost), kal::str::UtfError,
                    EXPECT_EQ(e.indexGet(), GetParam().index));
}

// In HighBeforeHigh the second and third units form a valid pair, so the fault is the first unit
// and the index is 0. In HighBeforeAscii the "b" shows the error, but the index is 1, that of the
// high surrogate before it.
INSTANTIATE_TEST_SUITE_P(UnpairedSurrogates, StringConvertIllFormedHostTest,
                         ::testing::ValuesIn(std::vector<IllFormedCase<char16_t>>{
                             {"LoneHighAtEnd", u"ab"s + char16_t(0xD800), 2},
                             {"HighBeforeAscii", u"a"s + char16_t(0xDBFF) + u"b", 1},
                             {"HighBeforeHigh", std::u16string{0xD800, 0xD800, 0xDC00}, 0},
                             {"LoneLow", u"abc"s + char16_t(0xDC00) + u"d", 3},
                             {"LowBeforeHigh", std::u16string{0xDFFF, 0xD800}, 0},
                         }),
                         [](const auto& info) { return info.param.sName; });

class StringConvertIllFormedUtf8Test : public ::testing::TestWithParam<IllFormedCase<char>> {};

// sInput is a std::string here, so the overload that decodes UTF-8 is the one under test.
TEST_P(StringConvertIllFormedUtf8Test, RaisesTheConvertersError) {
  EXPECT_THROW_THAT(to_hostString(GetParam().sInput), kal::str::UtfError,
                    EXPECT_EQ(e.indexGet(), GetParam().index));
}

// Truncated reports 1, where E4 begins, and not the end of the input. The last three rows have
// well-shaped bytes but forbidden values: E0 80 AF would be U+002F, which fits in one byte, ED A0
// 80 would be the surrogate D800, and F4 90 80 80 would be 110000, one above the maximum.
INSTANTIATE_TEST_SUITE_P(InvalidSequences, StringConvertIllFormedUtf8Test,
                         ::testing::ValuesIn(std::vector<IllFormedCase<char>>{
                             {"LoneContinuation", "ab\x80", 2},
                             {"InvalidLeadByte", "\xFF", 0},
                             {"Truncated", "a\xE4\xB8", 1},
                             {"BadContinuation", "\xC3(", 0},
                             {"Overlong", "\xE0\x80\xAF", 0},
                             {"EncodedSurrogate", "xy\xED\xA0\x80", 2},
                             {"AboveMaximum", "\xF4\x90\x80\x80", 0},
                         }),
                         [](const auto& info) { return info.param.sName; });

// The bound is on UTF-16 units; testing the check itself avoids building a 4 GiB string.
TEST(StringConvertLengthTest, AcceptsUpToIntMaxUnits) {
  // The bound is inclusive: 2147483647 is 2^31 - 1, the largest value of a 32-bit int.
  EXPECT_NO_THROW(kal::bridge::details::vHostLengthCheck(0));
  EXPECT_NO_THROW(kal::bridge::details::vHostLengthCheck(2147483647u));
}

TEST(StringConvertLengthTest, RejectsMoreThanIntMaxUnits) {
  EXPECT_THROW_PARAM(kal::bridge::details::vHostLengthCheck(2147483648u),
                     System::ArgumentOutOfRangeException, "Size of string exceeds INT_MAX.");
  // The largest std::size_t would turn into -1 if it were narrowed to int before the comparison,
  // and so pass as small. The check has to compare the unsigned value.
  EXPECT_THROW_PARAM(kal::bridge::details::vHostLengthCheck(static_cast<std::size_t>(-1)),
                     System::ArgumentOutOfRangeException, "Size of string exceeds INT_MAX.");
}

// A failed allocation passes out as std::bad_alloc; the leak checker sees what stays.
TEST(StringConvertAllocationTest, FailureAnywhereLeavesNothingAllocated) {
  const std::u16string sText = u"a text long enough to need the heap: 漢字 😀";
  // Both inputs are made before the sweeps, so that only the allocations of the conversion itself
  // are made to fail.
  const System::Ref<System::String> sHost = System::String::From(sText);
  const std::string sUtf8 = to_utf8String(sHost);
  // The conversions only read their input, so there is no state to compare after a failure.
  const auto noCheck = [](std::size_t) {};
  // A result of zero would mean that the conversion never allocated and the sweep had proved
  // nothing.
  EXPECT_GT(kal::test::allocationFailuresSweep([&] { (void)to_utf8String(sHost); }, noCheck), 0u);
  EXPECT_GT(kal::test::allocationFailuresSweep([&] { (void)to_hostString(sUtf8); }, noCheck), 0u);
}

}  // namespace
