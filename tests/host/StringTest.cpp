/*
 * Checks the UTF-16 string type: exact storage of units, value equality, the range constructor
 * with its errors, and conversion to UTF-8 for diagnostics. A recurring concern is that U+0000 is
 * an ordinary unit and must not end a string. Tables supply the equality, constructor and
 * conversion cases.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "System/Exceptions.h"
#include "System/String.h"
#include "support/HostExpect.h"

namespace {

using namespace std::string_view_literals;
using System::Ref;
using System::String;
using System::literals::operator""_hs;

TEST(StringTest, HoldsExactlyTheGivenUnitsIncludingU0000) {
  // The sv suffix counts both zeros, giving four units. Without it the view would stop after the
  // first letter.
  constexpr std::u16string_view kUnits = u"a\0b\0"sv;
  const Ref<String> text = String::From(kUnits);
  ASSERT_EQ(text->get_Length(), 4);
  EXPECT_EQ(std::u16string_view(text->data(), 4), kUnits);
  EXPECT_EQ(text->view(), kUnits);
  EXPECT_EQ(u"x\0y"_hs->get_Length(), 3) << "the literal keeps its embedded U+0000";
}

TEST(StringTest, EmptyIsOneInstanceOfLengthZero) {
  EXPECT_EQ(String::Empty()->get_Length(), 0);
  // Compares raw pointers, since == on two string references compares values and would also accept
  // two separate empty strings.
  EXPECT_EQ(String::Empty().get(), String::Empty().get());
}

// Views are used so that a row can contain U+0000; such rows need the sv suffix.
struct EqualityCase {
  const char* name;
  std::u16string_view a;
  std::u16string_view b;
  bool boEqual;
};

class StringEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(StringEqualityTest, IsOrdinal) {
  const EqualityCase& c = GetParam();
  const Ref<String> a = String::From(c.a);
  const Ref<String> b = String::From(c.b);
  // The same pair goes through the member, the static function and both operators, which have to
  // agree.
  EXPECT_EQ(a->Equals(*b), c.boEqual);
  EXPECT_EQ(String::Equals(a, b), c.boEqual);
  EXPECT_EQ(a == b, c.boEqual) << "== on two string references compares values";
  EXPECT_EQ(a != b, !c.boEqual);
  // Equal strings must share a hash code. Unequal ones may collide, so nothing is checked for
  // them.
  if (c.boEqual) {
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
  }
}

// Test output names a case by its name.
void PrintTo(const EqualityCase& c, std::ostream* pOut) {
  *pOut << c.name;
}

// Comparison is unit by unit, with no case folding or normalization: U+00E9 and e followed by
// U+0301 look the same but differ in units and length.
const EqualityCase kEqualityCases[] = {
    {"SameText", u"node", u"node", true},
    {"BothEmpty", u"", u"", true},
    {"CaseDiffers", u"node", u"Node", false},
    {"U0000IsNoTerminator", u"a\0b"sv, u"a", false},
    {"SameTextAfterU0000", u"a\0b"sv, u"a\0b"sv, true},
    {"PrecomposedAgainstCombining", u"\u00E9", u"e\u0301", false},
    {"SurrogatePair", u"\U0001F600", u"\U0001F600", true},
    {"PrefixOnly", u"nod", u"node", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, StringEqualityTest, ::testing::ValuesIn(kEqualityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringTest, NullEqualsOnlyNull) {
  const Ref<String> null;
  const Ref<String> empty = String::Empty();
  // The static form and == accept null on either side, and null differs from the empty string.
  EXPECT_TRUE(String::Equals(null, Ref<String>()));
  EXPECT_FALSE(String::Equals(null, empty));
  EXPECT_FALSE(String::Equals(empty, null));
  EXPECT_TRUE(null == Ref<String>());
  EXPECT_FALSE(empty == null);
}

TEST(StringTest, ReferenceToObjectComparesIdentityNotValue) {
  // Holding the strings as Object references selects identity comparison, so two separate strings
  // with the same text are unequal.
  const Ref<System::Object> first = String::From(u"same");
  const Ref<System::Object> second = String::From(u"same");
  EXPECT_FALSE(first == second);
}

TEST(StringTest, ConstructorCopiesTheRangeOfTheBuffer) {
  char16_t buffer[] = {u'x', u'a', u'\0', u'b', u'y'};
  // Start 1 and length 3 take a, U+0000 and b. The buffer is changed afterwards to show that the
  // string owns its units.
  String text(buffer, 1, 3);
  buffer[2] = u'!';
  EXPECT_EQ(text.view(), u"a\0b"sv);
}

TEST(StringTest, ConstructorWithNullBufferAndNoUnitsIsEmpty) {
  EXPECT_EQ(String(nullptr, 0, 0).get_Length(), 0);
  // With length 0 the start index does not matter, even on a null buffer.
  EXPECT_EQ(String(nullptr, 5, 0).get_Length(), 0);
}

struct ArgumentCase {
  const char* name;
  const char16_t* value;
  int startIndex;
  int length;
  // Expected twice: as the exception's parameter name and at the end of its message.
  const char* paramName;
  const char* message;
};

class StringConstructorArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(StringConstructorArgumentTest, ThrowsArgumentOutOfRange) {
  const ArgumentCase& c = GetParam();
  try {
    String text(c.value, c.startIndex, c.length);
    ADD_FAILURE() << "no exception";
  } catch (const System::ArgumentOutOfRangeException& error) {
    EXPECT_EQ(kal::test::utf8(error.get_ParamName()), c.paramName);
    EXPECT_EQ(kal::test::utf8(error.get_Message()),
              std::string(c.message) + "\r\nParameter name: " + c.paramName);
  }
}

// Test output names a case by its name.
void PrintTo(const ArgumentCase& c, std::ostream* pOut) {
  *pOut << c.name;
}

// The rows fix the order of checks: a negative length is reported before a negative start. A null
// buffer is an error only when units are requested, here 2.
const ArgumentCase kArgumentCases[] = {
    {"NegativeLength", u"abc", 0, -1, "length", "Length cannot be less than zero."},
    {"NegativeStart", u"abc", -1, 1, "startIndex", "StartIndex cannot be less than zero."},
    {"BothNegativeReportsLengthFirst", u"abc", -1, -1, "length",
     "Length cannot be less than zero."},
    {"NullBufferWithUnits", nullptr, 0, 2, "ptr",
     "Pointer startIndex and length do not refer to a valid string."},
};

INSTANTIATE_TEST_SUITE_P(Cases, StringConstructorArgumentTest, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DiagnosticCase {
  const char* name;
  std::u16string units;
  std::string utf8;
};

void PrintTo(const DiagnosticCase& c, std::ostream* pOut) {
  *pOut << c.name;
}

// Expected bytes are spelled out in the table, so the conversion is not checked against another
// converter.
class DiagnosticUtf8Test : public ::testing::TestWithParam<DiagnosticCase> {};

// Well-formed text as UTF-8, each unpaired surrogate as U+FFFD, and nothing lost around it.
TEST_P(DiagnosticUtf8Test, ShowsEveryCodePointAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(System::DiagnosticUtf8(GetParam().units), GetParam().utf8);
}

// EveryLength covers encodings of 1, 2, 3 and 4 bytes, 10 in all. Lone surrogates are built from
// numbers because a universal character name cannot denote one. A low surrogate before a high one
// is no pair and gives two replacements. The literal before "b" is split because b is a hex digit
// and would join the escape.
const DiagnosticCase kDiagnosticCases[] = {
    {"Empty", u"", ""},
    {"EveryLength", u"A\u00E9\u20AC\U0001F600", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"LoneHighBetween", std::u16string{u'a', char16_t(0xD83D), u'b'},
     "a\xEF\xBF\xBD"
     "b"},
    {"LoneLowAtEnd", std::u16string{u'a', char16_t(0xDE00)}, "a\xEF\xBF\xBD"},
    {"ReversedPairIsTwo", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
     "\xEF\xBF\xBD\xEF\xBF\xBD"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DiagnosticUtf8Test, ::testing::ValuesIn(kDiagnosticCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
