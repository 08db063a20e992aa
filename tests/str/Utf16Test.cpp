// The product's one UTF-16 decoder, a code point at a time: the surrogate boundaries.
#include "kal/str/Utf16.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using kal::str::Utf16Char;

// Each row's units are decoded once from their start, and the validity, value and length of the
// result are compared with the row. The rows lie at the edges of the surrogate range or break a
// pair in different ways. A unit that cannot be paired is expected back as its own value with
// length 1, even when a second unit follows it.
struct DecodeCase {
  const char* sName;
  std::u16string sUnits;
  bool boValid;
  char32_t codePoint;  // the unit's value when not valid
  std::size_t length;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// object's bytes.
void PrintTo(const DecodeCase& testCase, std::ostream* pOut) {
  *pOut << testCase.sName;
}

class Utf16DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf16DecodeTest, TakesOneCodePointOrOneUnpairedSurrogate) {
  const DecodeCase& testCase = GetParam();
  const std::u16string sUnits = testCase.sUnits;
  // The second pointer is one past the last unit, so in HighAtEnd the decoder has nothing to pair
  // 0xD800 with.
  const Utf16Char c = kal::str::utf16CharDecode(sUnits.data(), sUnits.data() + sUnits.size());
  EXPECT_EQ(c.m_boValid, testCase.boValid);
  EXPECT_EQ(c.m_codePoint, testCase.codePoint);
  EXPECT_EQ(c.m_length, testCase.length);
}

// Lone surrogates are given as numbers because a universal character name may not denote one. Nul
// needs the counted constructor, as a plain literal would end at its first zero and give an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Units, Utf16DecodeTest,
    testing::Values(DecodeCase{"Nul", std::u16string(1, u'\0'), true, 0, 1},
                    DecodeCase{"BelowSurrogates", u"\uD7FF", true, 0xD7FF, 1},
                    DecodeCase{"AboveSurrogates", u"\uE000", true, 0xE000, 1},
                    DecodeCase{"LastUnit", u"\uFFFF", true, 0xFFFF, 1},
                    DecodeCase{"FirstPair", u"\U00010000", true, 0x10000, 2},
                    DecodeCase{"LastPair", u"\U0010FFFF", true, 0x10FFFF, 2},
                    DecodeCase{"HighAtEnd", std::u16string(1, 0xD800), false, 0xD800, 1},
                    DecodeCase{"HighBeforeOther", std::u16string{char16_t(0xDBFF), u'a'}, false,
                               0xDBFF, 1},
                    DecodeCase{"TwoHighs", std::u16string{char16_t(0xD800), char16_t(0xD800)},
                               false, 0xD800, 1},
                    DecodeCase{"LoneLow", std::u16string{char16_t(0xDC00), u'a'}, false, 0xDC00, 1},
                    DecodeCase{"ReversedPair", std::u16string{char16_t(0xDFFF), char16_t(0xDBFF)},
                               false, 0xDFFF, 1}),
    [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
