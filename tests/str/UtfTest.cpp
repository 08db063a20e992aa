// The entry points over a table of texts, each given in both encodings.
#include "str/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AllocationControl.h"

namespace {

using namespace std::string_literals;

struct TextCase {
  std::string sName;
  std::u16string sUtf16;
  std::string sUtf8;
};

// An ASCII run of every length from 0 to 40, then one non-ASCII character and more ASCII:
// the non-ASCII unit lands at every position of the words the fast path reads, both while
// a run is copied unit by unit and after it has proved long.
void vAsciiRunCasesAppend(std::vector<TextCase>& cases) {
  const TextCase characters[] = {
      {"TwoByte", u"\u00E9", "\xC3\xA9"},
      {"ThreeByte", u"\u4E2D", "\xE4\xB8\xAD"},
      {"FourByte", u"\U0001F600", "\xF0\x9F\x98\x80"},
  };
  for (const TextCase& character : characters) {
    for (std::size_t run = 0; run <= 40; ++run) {
      cases.push_back({"AsciiRun" + std::to_string(run) + "Then" + character.sName,
                       std::u16string(run, u'a') + character.sUtf16 + u"bcdefghij",
                       std::string(run, 'a') + character.sUtf8 + "bcdefghij"});
    }
  }
}

std::vector<TextCase> textCases() {
  std::vector<TextCase> cases = {
      {"Empty", u"", ""},
      {"Ascii", u"Hello, world!", "Hello, world!"},
      {"Latin", u"Grüße aus Köln, façade", "Grüße aus Köln, façade"},
      {"Cjk", u"漢字かな交じり文", "漢字かな交じり文"},
      {"EmojiSurrogatePair", std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {"Mixed", u"a é 中 😀 z", "a é 中 😀 z"},
      {"NulInMiddle", u"ab\0cd"s, "ab\0cd"s},
      {"OnlyNul", u"\0"s, "\0"s},
      {"Max1Byte", u"\u007F", "\x7F"},
      {"Min2Byte", u"\u0080", "\xC2\x80"},
      {"Max2Byte", u"\u07FF", "\xDF\xBF"},
      {"Min3Byte", u"\u0800", "\xE0\xA0\x80"},
      {"BelowSurrogates", u"\uD7FF", "\xED\x9F\xBF"},
      {"AboveSurrogates", u"\uE000", "\xEE\x80\x80"},
      {"Max3Byte", u"\uFFFF", "\xEF\xBF\xBF"},
      {"Min4Byte", u"\U00010000", "\xF0\x90\x80\x80"},
      {"MaxCodePoint", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {"LongAscii", std::u16string(1000, u'x'), std::string(1000, 'x')},
      {"CjkRunThenAscii", u"漢字かな交じり文abc", "漢字かな交じり文abc"},
  };
  // Long enough to be sized by bound rather than counted: the result is cut to its length.
  std::u16string sLongUtf16;
  std::string sLongUtf8;
  for (int repeat = 0; repeat < 100; ++repeat) {
    sLongUtf16 += u"a é 中 😀 ";
    sLongUtf8 += "a é 中 😀 ";
  }
  cases.push_back({"LongMixed", sLongUtf16, sLongUtf8});
  vAsciiRunCasesAppend(cases);
  return cases;
}

class UtfTest : public testing::TestWithParam<TextCase> {};

TEST_P(UtfTest, ToUtf8) {
  EXPECT_EQ(kal::str::to_utf8(GetParam().sUtf16), GetParam().sUtf8);
}

TEST_P(UtfTest, ToUtfWide) {
  EXPECT_EQ(kal::str::to_utfWide(GetParam().sUtf8), GetParam().sUtf16);
}

// The result is the only allocation, and only when it outgrows the string's inline buffer.
TEST_P(UtfTest, ResultIsTheOnlyAllocation) {
  const TextCase& text = GetParam();
  std::string sUtf8;
  std::u16string sUtf16;
  const std::size_t utf8Allocations =
      kal::test::allocationsCount([&] { sUtf8 = kal::str::to_utf8(text.sUtf16); });
  const std::size_t utf16Allocations =
      kal::test::allocationsCount([&] { sUtf16 = kal::str::to_utfWide(text.sUtf8); });
  EXPECT_EQ(utf8Allocations, text.sUtf8.size() > std::string().capacity() ? 1u : 0u);
  EXPECT_EQ(utf16Allocations, text.sUtf16.size() > std::u16string().capacity() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Texts, UtfTest, testing::ValuesIn(textCases()),
                         [](const testing::TestParamInfo<TextCase>& info) {
                           return info.param.sName;
                         });

TEST(UtfErrorTest, IllFormedTextRaisesThroughTheEntryPoints) {
  EXPECT_THROW(kal::str::to_utf8(std::u16string{0xDC00}), kal::str::UtfError);
  EXPECT_THROW(kal::str::to_utfWide("\xC3"), kal::str::UtfError);
}

}  // namespace
