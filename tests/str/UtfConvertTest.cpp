// The converter: rejection of every class of ill-formed input with its index, empty text,
// and every code point and every short sequence against a reference encoder.
#include "kal/str/UtfConvert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReferenceEncoding.h"
#include "kal/str/UtfError.h"
#include "support/AllocationControl.h"

namespace {

using kal::str::UtfError;
using kal::str::details::vUtfConvertImpl;
using kal::test::vReferenceUtf16Append;
using kal::test::vReferenceUtf8Append;

template <class TIn>
struct IllFormedCase {
  std::string sName;
  std::basic_string<TIn> sInput;
  std::size_t index;
  std::string sProblem;
};

using Utf8Case = IllFormedCase<char>;
using Utf16Case = IllFormedCase<char16_t>;

// The ill-formed sequence after an ASCII run of every length from 0 to 40, so that the
// index is found through the fast path at every position of its words.
template <class TIn>
void vAfterAsciiRunsAppend(std::vector<IllFormedCase<TIn>>& cases,
                           const std::basic_string<TIn>& sIllFormed, const std::string& sProblem) {
  for (std::size_t run = 0; run <= 40; ++run) {
    cases.push_back({"AfterAsciiRun" + std::to_string(run),
                     std::basic_string<TIn>(run, 'a') + sIllFormed + std::basic_string<TIn>(9, 'b'),
                     run, sProblem});
  }
}

std::vector<Utf8Case> utf8Cases() {
  std::vector<Utf8Case> cases = {
      {"LoneContinuation80", "a\x80", 1, "UTF-8 invalid lead byte"},
      {"LoneContinuationBF", "\xBF", 0, "UTF-8 invalid lead byte"},
      {"LeadC0", "\xC0\x80", 0, "UTF-8 invalid lead byte"},
      {"LeadC1", "\xC1\xBF", 0, "UTF-8 invalid lead byte"},
      {"LeadF5", "\xF5\x80\x80\x80", 0, "UTF-8 invalid lead byte"},
      {"LeadFF", "ab\xFF", 2, "UTF-8 invalid lead byte"},
      {"AsciiAfterTwoByteLead", "\xC3!", 0, "UTF-8 bad continuation byte"},
      {"LeadAfterTwoByteLead", "\xC3\xC3\xA9", 0, "UTF-8 bad continuation byte"},
      {"AsciiAsThirdOfThree", "\xE4\xB8!", 0, "UTF-8 bad continuation byte"},
      {"AsciiAsFourthOfFour", "\xF0\x9F\x98!", 0, "UTF-8 bad continuation byte"},
      {"TwoByteCutAtEnd", "ab\xC3", 2, "UTF-8 truncated sequence"},
      {"ThreeByteCutAtEnd", "\xE4\xB8", 0, "UTF-8 truncated sequence"},
      {"FourByteCutAtEnd", "\xF0\x9F\x98", 0, "UTF-8 truncated sequence"},
      {"CutAfterNonAscii", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F", 5, "UTF-8 truncated sequence"},
      {"OverlongThreeByteNul", "\xE0\x80\x80", 0, "UTF-8 overlong encoding"},
      {"OverlongThreeByte7FF", "\xE0\x9F\xBF", 0, "UTF-8 overlong encoding"},
      {"OverlongFourByteNul", "\xF0\x80\x80\x80", 0, "UTF-8 overlong encoding"},
      {"OverlongFourByteFFFF", "\xF0\x8F\xBF\xBF", 0, "UTF-8 overlong encoding"},
      {"SurrogateD800", "\xED\xA0\x80", 0, "UTF-8 encoded surrogate"},
      {"SurrogateDFFF", "x\xED\xBF\xBF", 1, "UTF-8 encoded surrogate"},
      {"SurrogatePairEncodedSeparately", "\xED\xA0\xBD\xED\xB8\x80", 0, "UTF-8 encoded surrogate"},
      {"Above10FFFF", "\xF4\x90\x80\x80", 0, "UTF-8 code point above U+10FFFF"},
      {"SurrogateAfterCjkRun", "\xE4\xB8\xAD\xE4\xB8\xAD\xED\xA0\x80", 6,
       "UTF-8 encoded surrogate"},
      {"CutAfterCjkRun", "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8", 6, "UTF-8 truncated sequence"},
      {"CutAfterLongText", std::string(300, 'a') + "\xE4\xB8\xAD\xC3", 303,
       "UTF-8 truncated sequence"},
  };
  vAfterAsciiRunsAppend<char>(cases, "\xFF", "UTF-8 invalid lead byte");
  return cases;
}

std::vector<Utf16Case> utf16Cases() {
  std::vector<Utf16Case> cases = {
      {"LoneHigh", {u'a', 0xD800, u'b'}, 1, "UTF-16 unpaired high surrogate"},
      {"HighBeforeNul", {0xDBFF, 0}, 0, "UTF-16 unpaired high surrogate"},
      {"HighBeforePair", {0xD800, 0xD800, 0xDC00}, 0, "UTF-16 unpaired high surrogate"},
      {"HighAtEnd", {u'a', 0xDBFF}, 1, "UTF-16 high surrogate at end"},
      {"LoneLow", {0xDC00}, 0, "UTF-16 unpaired low surrogate"},
      {"LowBeforeHigh", {0xDFFF, 0xD800}, 0, "UTF-16 unpaired low surrogate"},
      {"LowAfterPair", {0xD83D, 0xDE00, 0xDE00}, 2, "UTF-16 unpaired low surrogate"},
      {"LowAfterNonAscii", {0xE9, 0x4E2D, 0xDC00}, 2, "UTF-16 unpaired low surrogate"},
      {"HighAfterCjkRun", {0x4E2D, 0x4E2D, 0xD800, u'a'}, 2, "UTF-16 unpaired high surrogate"},
      {"LowAfterLongText", std::u16string(300, u'a') + u"\u4E2D\xDC00", 301,
       "UTF-16 unpaired low surrogate"},
  };
  vAfterAsciiRunsAppend<char16_t>(cases, {0xDC00}, "UTF-16 unpaired low surrogate");
  return cases;
}

// Converts text that must be rejected: checks the error and that no result came out.
template <class TOut, class TIn>
void vRejectionCheck(const IllFormedCase<TIn>& illFormed) {
  std::basic_string<TOut> sOut;
  try {
    vUtfConvertImpl<TOut, TIn>(sOut, illFormed.sInput);
    ADD_FAILURE() << "accepted";
  } catch (const UtfError& error) {
    EXPECT_EQ(error.indexGet(), illFormed.index);
    EXPECT_EQ(error.what(), illFormed.sProblem + " at index " + std::to_string(illFormed.index));
  }
  EXPECT_TRUE(sOut.empty());
}

template <class TIn>
std::string caseName(const testing::TestParamInfo<IllFormedCase<TIn>>& info) {
  return info.param.sName;
}

class IllFormedUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(IllFormedUtf8Test, Rejected) {
  vRejectionCheck<char16_t>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Inputs, IllFormedUtf8Test, testing::ValuesIn(utf8Cases()), caseName<char>);

class IllFormedUtf16Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(IllFormedUtf16Test, Rejected) {
  vRejectionCheck<char>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Inputs, IllFormedUtf16Test, testing::ValuesIn(utf16Cases()),
                         caseName<char16_t>);

TEST(UtfConvertTest, EmptyTextGivesEmptyResultWithoutAllocating) {
  std::string sUtf8;
  std::u16string sUtf16;
  EXPECT_EQ(kal::test::allocationsCount([&] {
              vUtfConvertImpl<char, char16_t>(sUtf8, {});
              vUtfConvertImpl<char16_t, char>(sUtf16, {});
            }),
            0u);
  EXPECT_TRUE(sUtf8.empty());
  EXPECT_TRUE(sUtf16.empty());
}

constexpr bool boSurrogate(char32_t codePoint) {
  return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// Whether the converter turns `sIn` into `sExpected`, or, when `boRejected`, refuses it.
template <class TOut, class TIn>
bool boConversionAsExpected(const std::basic_string<TIn>& sIn,
                            const std::basic_string<TOut>& sExpected, bool boRejected) {
  std::basic_string<TOut> sOut;
  try {
    vUtfConvertImpl<TOut, TIn>(sOut, sIn);
  } catch (const UtfError&) {
    return boRejected;
  }
  return !boRejected && sOut == sExpected;
}

// Each code point alone, both ways; a surrogate code point is rejected in either encoding.
TEST(UtfConvertTest, EveryCodePointAlone) {
  std::size_t failures = 0;
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF && failures < 10; ++codePoint) {
    std::string sUtf8;
    std::u16string sUtf16;
    vReferenceUtf8Append(codePoint, sUtf8);
    vReferenceUtf16Append(codePoint, sUtf16);
    const bool boRejected = boSurrogate(codePoint);
    if (!boConversionAsExpected(sUtf16, sUtf8, boRejected) ||
        !boConversionAsExpected(sUtf8, sUtf16, boRejected)) {
      ++failures;
      ADD_FAILURE() << "at U+" << std::hex << static_cast<std::uint32_t>(codePoint);
    }
  }
}

// Every lead byte that is not ASCII with every second byte, alone and, for leads of three
// and four bytes, followed by the rest of their sequence. Bytes after the second only have
// to be continuation bytes, so the values at the edges of that range stand for the others.
// The converter must accept exactly the well-formed strings: what it accepts must come back
// to the same bytes through the reference encoder (nothing ill formed is taken for a code
// point), and as many must be accepted as there are code points of that length (nothing
// well formed is refused).
TEST(UtfConvertTest, ShortSequencesAcceptedExactlyWhenWellFormed) {
  std::size_t wronglyAccepted = 0;
  const auto boAccepted = [&](const std::string& sUtf8) {
    std::u16string sUtf16;
    try {
      vUtfConvertImpl<char16_t, char>(sUtf16, sUtf8);
    } catch (const UtfError&) {
      return false;
    }
    // It must be one code point, in both encodings as the reference has it.
    const char32_t codePoint = sUtf16.size() == 2
                                   ? 0x10000 + ((sUtf16[0] - 0xD800u) << 10) + (sUtf16[1] - 0xDC00u)
                                   : sUtf16[0];
    std::string sBack;
    std::u16string sBackUtf16;
    vReferenceUtf8Append(codePoint, sBack);
    vReferenceUtf16Append(codePoint, sBackUtf16);
    wronglyAccepted += sBack == sUtf8 && sBackUtf16 == sUtf16 ? 0 : 1;
    return true;
  };
  const char kEdges[] = {'\x00', '\x7F', '\x80', '\xBF', '\xC0', '\xFF'};
  std::size_t acceptedTwo = 0;
  std::size_t acceptedThree = 0;
  std::size_t acceptedFour = 0;
  for (std::uint32_t lead = 0x80; lead <= 0xFF; ++lead) {
    for (std::uint32_t second = 0; second <= 0xFF; ++second) {
      const std::string sStart{static_cast<char>(lead), static_cast<char>(second)};
      acceptedTwo += boAccepted(sStart) ? 1 : 0;
      for (const char third : kEdges) {
        if (lead >= 0xE0 && lead <= 0xEF) {
          acceptedThree += boAccepted(sStart + third) ? 1 : 0;
        }
        for (const char fourth : kEdges) {
          if (lead >= 0xF0) {
            acceptedFour += boAccepted(sStart + third + fourth) ? 1 : 0;
          }
        }
      }
    }
  }
  EXPECT_EQ(wronglyAccepted, 0u);
  EXPECT_EQ(acceptedTwo, 0x800u - 0x80u);
  // The code points of three and four bytes (less the surrogates), by 64 for each byte
  // after the second, and then by the two continuation bytes among the edges for each.
  EXPECT_EQ(acceptedThree, (0x10000u - 0x800u - 0x800u) / 64 * 2);
  EXPECT_EQ(acceptedFour, (0x110000u - 0x10000u) / 64 / 64 * 2 * 2);
}

// All code points in one text, both ways: every sequence length follows every other.
TEST(UtfConvertTest, EveryCodePointInOneText) {
  std::string sUtf8;
  std::u16string sUtf16;
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    if (!boSurrogate(codePoint)) {
      vReferenceUtf8Append(codePoint, sUtf8);
      vReferenceUtf16Append(codePoint, sUtf16);
    }
  }
  std::string sUtf8Out;
  std::u16string sUtf16Out;
  vUtfConvertImpl<char>(sUtf8Out, std::u16string_view(sUtf16));
  vUtfConvertImpl<char16_t>(sUtf16Out, std::string_view(sUtf8));
  // Compared as truth values: a failure would print megabytes.
  EXPECT_TRUE(sUtf8Out == sUtf8);
  EXPECT_TRUE(sUtf16Out == sUtf16);
}

}  // namespace
