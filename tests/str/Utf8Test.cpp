// The product's one UTF-8 decoder and encoder, and the escaping of texts in messages.
#include "kal/str/Utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "kal/str/TextEscape.h"
#include "kal/str/UtfConvert.h"

namespace {

using kal::str::Utf8Char;
using kal::str::utf8CharAt;

// Checks the decoder and the encoder against fixed tables and against the converter. The tables
// pin single results: what one call takes from the front of a text, and how a message shows a
// text. The exhaustive loops then compare with the converter, over every scalar value for encoding
// and over every two-byte text for validity, so the codec and the converter cannot drift apart
// unnoticed there.
struct DecodeCase {
  const char* sName;
  std::string sBytes;
  bool boValid;
  char32_t codePoint;  // the byte's value when not valid
  std::size_t length;
};

class Utf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, TakesOneCharacterOrOneByte) {
  const DecodeCase& testCase = GetParam();
  // The added byte means the sequence is never the last thing in the text, so a length that runs
  // past the character shows up. The validity check below takes the bytes without it.
  const Utf8Char c = utf8CharAt(testCase.sBytes + "z", 0);
  EXPECT_EQ(c.m_boValid, testCase.boValid);
  EXPECT_EQ(c.m_codePoint, testCase.codePoint);
  EXPECT_EQ(c.m_length, testCase.length);
  EXPECT_EQ(kal::str::boUtf8Valid(testCase.sBytes), testCase.boValid);
}

// The refused rows are well-shaped sequences with forbidden values, or broken ones. E0 9F BF would
// give 0x7FF, which fits two bytes, F0 8F BF BF would give 0xFFFF, which fits three, ED A0 80
// would give 0xD800, and F4 90 80 80 would give 0x110000. Each is expected to cost one byte only,
// with that byte as the value.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8DecodeTest,
    testing::Values(DecodeCase{"Ascii", "A", true, 0x41, 1},
                    DecodeCase{"Nul", std::string(1, '\0'), true, 0, 1},
                    DecodeCase{"TwoBytes", "\xC3\xA9", true, 0xE9, 2},
                    DecodeCase{"ThreeBytes", "\xE2\x82\xAC", true, 0x20AC, 3},
                    DecodeCase{"LastOfThreeBytes", "\xEF\xBF\xBF", true, 0xFFFF, 3},
                    DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
                    DecodeCase{"Highest", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
                    DecodeCase{"LoneTrail", "\x80", false, 0x80, 1},
                    DecodeCase{"OverlongTwo", "\xC0\x80", false, 0xC0, 1},
                    DecodeCase{"OverlongThree", "\xE0\x9F\xBF", false, 0xE0, 1},
                    DecodeCase{"OverlongFour", "\xF0\x8F\xBF\xBF", false, 0xF0, 1},
                    DecodeCase{"Surrogate", "\xED\xA0\x80", false, 0xED, 1},
                    DecodeCase{"AboveHighest", "\xF4\x90\x80\x80", false, 0xF4, 1},
                    DecodeCase{"LeadBeyondF4", "\xF5\x80\x80\x80", false, 0xF5, 1},
                    DecodeCase{"BadSecondTrail", "\xE2\x82z", false, 0xE2, 1}),
    [](const auto& info) { return std::string(info.param.sName); });

// This case cannot be a row of the table, because the byte added there would turn a cut sequence
// into one with a bad trail byte.
TEST(Utf8DecodeTest, ASequenceCutByTheEndOfTheTextIsOneByte) {
  const Utf8Char c = utf8CharAt("\xE2\x82", 0);
  EXPECT_FALSE(c.m_boValid);
  EXPECT_EQ(c.m_length, 1u);
}

// Every scalar value: the encoder writes what the converter writes, and the decoder
// reads it back whole.
TEST(Utf8CodecTest, EveryScalarValueRoundTripsAsTheConverterWritesIt) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not scalar values, and the converter throws on an unpaired one, so the loop
    // steps from 0xD7FF straight to 0xE000.
    if (c == 0xD800) {
      c = 0xE000;
    }
    std::string encoded;
    kal::str::vUtf8Append(encoded, c);
    std::u16string utf16;
    if (c < 0x10000) {
      utf16 += static_cast<char16_t>(c);
    } else {
      utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    std::string converted;
    kal::str::details::vUtfConvertImpl<char, char16_t>(converted, utf16);
    // ASSERT ends the test at the first mismatch, where EXPECT could report over a million.
    ASSERT_EQ(encoded, converted) << std::hex << static_cast<unsigned>(c);
    const Utf8Char decoded = utf8CharAt(encoded, 0);
    ASSERT_TRUE(decoded.m_boValid) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(decoded.m_codePoint, c);
    ASSERT_EQ(decoded.m_length, encoded.size());
  }
}

// Every pair of bytes: the decoder accepts exactly what the converter accepts.
TEST(Utf8CodecTest, EveryTwoByteTextIsValidExactlyWhenTheConverterTakesIt) {
  // The counters are wider than a byte so that they can reach 0x100 and end the loops.
  for (unsigned first = 0; first < 0x100; ++first) {
    for (unsigned second = 0; second < 0x100; ++second) {
      const std::string text{static_cast<char>(first), static_cast<char>(second)};
      bool boConverted = true;
      try {
        std::u16string utf16;
        kal::str::details::vUtfConvertImpl<char16_t, char>(utf16, text);
      } catch (const kal::str::UtfError&) {
        // The converter reports a refusal only by throwing, so the exception is turned into the
        // truth value compared below.
        boConverted = false;
      }
      ASSERT_EQ(kal::str::boUtf8Valid(text), boConverted) << first << " " << second;
    }
  }
}

struct MessageCase {
  const char* sName;
  std::string sText;
  std::string sShown;
};

class MessageTextTest : public testing::TestWithParam<MessageCase> {};

TEST_P(MessageTextTest, ShowsPrintableCharactersAndEscapesEveryOtherByte) {
  // The text already present must survive, which shows that the function appends and does not
  // assign.
  std::string shown = "[";
  kal::str::vMessageTextAppend(shown, GetParam().sText);
  EXPECT_EQ(shown, "[" + GetParam().sShown);
}

// Being valid UTF-8 is not enough to be shown: C2 85 is the control U+0085 and E2 80 A8 the line
// separator U+2028, and both are escaped byte by byte. The length 5 keeps the text from ending at
// its embedded zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, MessageTextTest,
    testing::Values(MessageCase{"Plain", "plain text", "plain text"},
                    MessageCase{"NonAscii", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},
                    MessageCase{"ControlCharacters", std::string("a\0b\t\n", 5),
                                "a\\x00b\\x09\\x0A"},
                    MessageCase{"Delete", "\x7F", "\\x7F"},
                    MessageCase{"C1Control", "\xC2\x85", "\\xC2\\x85"},
                    MessageCase{"LineSeparator", "a\xE2\x80\xA8z", "a\\xE2\\x80\\xA8z"},
                    MessageCase{"NotUtf8", "\xFF\xC3", "\\xFF\\xC3"},
                    MessageCase{"CutSequence", "x\xE2\x82", "x\\xE2\\x82"}),
    [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
