// Every path of the converter (portable, SSE2, AVX2, as far as this processor has them),
// each forced in turn: well-formed text of every script and length converts as the
// reference says, into a string and into a caller's range that fits it exactly (nothing
// written beyond it) or is one unit short (nothing written at all), and an ill-formed
// sequence at every position within and across the vectors' 16- and 32-unit blocks is found
// at its index, with an empty result, whatever the room of a caller's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ConversionPath.h"
#include "ReferenceEncoding.h"
#include "kal/str/UtfConvert.h"
#include "kal/str/UtfError.h"
#include "support/AllocationControl.h"

namespace {

using kal::str::UtfError;
using kal::str::details::ConversionPath;
using kal::str::details::utfConvertInto;
using kal::str::details::vUtfConvertImpl;

// Far enough for an error to fall at every position of two 32-unit blocks and the tail.
constexpr std::size_t kPositions = 80;

// One code point of each length, by the name of its script.
struct Script {
  const char* sName;
  char32_t codePoint;
};
constexpr Script kScripts[] = {
    {"Ascii", U'a'}, {"Latin", U'\u00E9'}, {"Cjk", U'\u4E2D'}, {"Emoji", U'\U0001F600'}};

struct Text {
  std::string sUtf8;
  std::u16string sUtf16;

  void vAppend(char32_t codePoint) {
    kal::test::vReferenceUtf8Append(codePoint, sUtf8);
    kal::test::vReferenceUtf16Append(codePoint, sUtf16);
  }
};

// `count` code points of `codePoint`.
Text textOf(char32_t codePoint, std::size_t count) {
  Text text;
  for (std::size_t k = 0; k < count; ++k) {
    text.vAppend(codePoint);
  }
  return text;
}

class ConversionPathTest : public testing::TestWithParam<ConversionPath> {
 protected:
  void SetUp() override {
    if (!kal::str::details::boConversionPathSupported(GetParam())) {
      GTEST_SKIP() << "the processor does not have this path";
    }
    m_previous = kal::str::details::conversionPathGet();
    kal::str::details::vConversionPathSet(GetParam());
  }
  void TearDown() override { kal::str::details::vConversionPathSet(m_previous); }

 private:
  ConversionPath m_previous = ConversionPath::kPortable;
};

// Converts `sIn`, which must be refused at `index` with `sProblem`, leaving no result; into a
// caller's range the same error comes whether the range has room for the text or none.
template <class TOut, class TIn>
void vRefusalCheck(const std::basic_string<TIn>& sIn, std::size_t index,
                   const std::string& sProblem) {
  const std::string sExpected = sProblem + " at index " + std::to_string(index);
  const auto vRefused = [&](const auto& convert) {
    try {
      convert();
      ADD_FAILURE() << "accepted";
    } catch (const UtfError& error) {
      EXPECT_EQ(error.what(), sExpected);
    }
  };
  std::basic_string<TOut> sOut;
  vRefused([&] { vUtfConvertImpl<TOut, TIn>(sOut, sIn); });
  EXPECT_TRUE(sOut.empty());
  std::vector<TOut> range(4 * sIn.size());
  vRefused([&] { utfConvertInto<TOut, TIn>(sIn, range.data(), range.size()); });
  vRefused([&] { utfConvertInto<TOut, TIn>(sIn, range.data(), 0); });
}

// `sIn` into a caller's range: exactly its result's size, then one unit short of it.
// Units beyond the room given must keep their mark.
template <class TOut, class TIn>
void vRangeCheck(std::basic_string_view<TIn> sIn, const std::basic_string<TOut>& sExpected) {
  constexpr TOut kMark = 0x5A;
  constexpr std::size_t kGuard = 64;
  std::vector<TOut> range(sExpected.size() + kGuard, kMark);
  EXPECT_EQ((utfConvertInto<TOut, TIn>(sIn, range.data(), sExpected.size())), sExpected.size());
  EXPECT_TRUE(std::basic_string_view<TOut>(range.data(), sExpected.size()) == sExpected);
  EXPECT_EQ(
      std::count(range.begin() + static_cast<std::ptrdiff_t>(sExpected.size()), range.end(), kMark),
      static_cast<std::ptrdiff_t>(kGuard));
  if (!sExpected.empty()) {
    std::fill(range.begin(), range.end(), kMark);
    EXPECT_EQ((utfConvertInto<TOut, TIn>(sIn, range.data(), sExpected.size() - 1)),
              sExpected.size());
    EXPECT_EQ(std::count(range.begin(), range.end(), kMark),
              static_cast<std::ptrdiff_t>(range.size()));
  }
}

// Both directions of `text`, against the reference, with the result allocated at most once,
// and into a caller's range.
void vRoundTripCheck(const Text& text) {
  std::string sUtf8;
  std::u16string sUtf16;
  EXPECT_LE(kal::test::allocationsCount([&] {
              vUtfConvertImpl<char, char16_t>(sUtf8, text.sUtf16);
              vUtfConvertImpl<char16_t, char>(sUtf16, text.sUtf8);
            }),
            2u);
  EXPECT_TRUE(sUtf8 == text.sUtf8);
  EXPECT_TRUE(sUtf16 == text.sUtf16);
  vRangeCheck<char, char16_t>(text.sUtf16, text.sUtf8);
  vRangeCheck<char16_t, char>(text.sUtf8, text.sUtf16);
}

// Runs of one script of every length up to kPositions, then every other script after them,
// and text of words in random scripts of every length: every switch of script lands at
// every position of a vector.
TEST_P(ConversionPathTest, WellFormedTextConvertsAsTheReference) {
  for (const Script& run : kScripts) {
    for (const Script& next : kScripts) {
      for (std::size_t length = 0; length <= kPositions; ++length) {
        SCOPED_TRACE(std::string(run.sName) + " " + std::to_string(length) + " then " + next.sName);
        Text text = textOf(run.codePoint, length);
        for (std::size_t k = 0; k < 20; ++k) {
          text.vAppend(next.codePoint + static_cast<char32_t>(k));
        }
        vRoundTripCheck(text);
      }
    }
  }
  std::mt19937 random(7);
  Text text;
  while (text.sUtf16.size() < 100000) {
    const Script& script = kScripts[random() % std::size(kScripts)];
    for (std::size_t k = random() % 12; k > 0; --k) {
      text.vAppend(script.codePoint + static_cast<char32_t>(random() % 64));
    }
    SCOPED_TRACE(text.sUtf16.size());
    if (text.sUtf16.size() < 2 * kPositions) {
      vRoundTripCheck(text);
    }
  }
  vRoundTripCheck(text);
}

// An unpaired surrogate after every number of code points of every script, and a pair cut
// at the end.
TEST_P(ConversionPathTest, UnpairedSurrogateFoundAtEveryPosition) {
  for (const Script& script : kScripts) {
    for (std::size_t count = 0; count <= kPositions; ++count) {
      SCOPED_TRACE(std::string(script.sName) + " " + std::to_string(count));
      const std::u16string sBefore = textOf(script.codePoint, count).sUtf16;
      const std::u16string sAfter = textOf(script.codePoint, 40).sUtf16;
      vRefusalCheck<char>(sBefore + u'\xDC00' + sAfter, sBefore.size(),
                          "UTF-16 unpaired low surrogate");
      vRefusalCheck<char>(sBefore + u'\xD800' + sAfter, sBefore.size(),
                          "UTF-16 unpaired high surrogate");
      vRefusalCheck<char>(sBefore + u'\xD800', sBefore.size(), "UTF-16 high surrogate at end");
    }
  }
}

// Each kind of ill-formed sequence after every number of code points of every script.
TEST_P(ConversionPathTest, IllFormedUtf8FoundAtEveryPosition) {
  const struct {
    std::string sBytes;
    std::string sProblem;
  } kIllFormed[] = {
      {"\xFF", "UTF-8 invalid lead byte"},
      {"\x80", "UTF-8 invalid lead byte"},
      {"\xC3!", "UTF-8 bad continuation byte"},
      {"\xE4\xB8!", "UTF-8 bad continuation byte"},
      {"\xF0\x9F\x98!", "UTF-8 bad continuation byte"},
      {"\xC1\xBF", "UTF-8 invalid lead byte"},
      {"\xE0\x9F\xBF", "UTF-8 overlong encoding"},
      {"\xF0\x8F\xBF\xBF", "UTF-8 overlong encoding"},
      {"\xED\xA0\x80", "UTF-8 encoded surrogate"},
      {"\xF4\x90\x80\x80", "UTF-8 code point above U+10FFFF"},
  };
  for (const Script& script : kScripts) {
    for (std::size_t count = 0; count <= kPositions; ++count) {
      SCOPED_TRACE(std::string(script.sName) + " " + std::to_string(count));
      const std::string sBefore = textOf(script.codePoint, count).sUtf8;
      const std::string sAfter = textOf(script.codePoint, 40).sUtf8;
      for (const auto& illFormed : kIllFormed) {
        vRefusalCheck<char16_t>(sBefore + illFormed.sBytes + sAfter, sBefore.size(),
                                illFormed.sProblem);
      }
      // Every sequence of two to four bytes cut at the end.
      for (const char* sCut : {"\xC3", "\xE4\xB8", "\xF0\x9F\x98"}) {
        vRefusalCheck<char16_t>(sBefore + sCut, sBefore.size(), "UTF-8 truncated sequence");
      }
    }
  }
}

std::string pathName(const testing::TestParamInfo<ConversionPath>& info) {
  switch (info.param) {
    case ConversionPath::kPortable:
      return "Portable";
    case ConversionPath::kSse2:
      return "Sse2";
    case ConversionPath::kAvx2:
      return "Avx2";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Paths, ConversionPathTest,
                         testing::Values(ConversionPath::kPortable, ConversionPath::kSse2,
                                         ConversionPath::kAvx2),
                         pathName);

}  // namespace
