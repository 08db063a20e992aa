// The wide-string forms of the conversions, where wchar_t holds UTF-16 code units.
#include <gtest/gtest.h>

#include <string>

#include "kal/str/UtfError.h"
#include "str/Utf.h"

namespace {

TEST(WideUtfTest, WideStringsHoldTheSameCodeUnitsAsUtf16Strings) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  // The literal is split after \xA9 because the f of "fs" would otherwise be read as one more hex
  // digit. The explicit length of 12 keeps the NUL and the z behind it.
  const std::string sUtf8(
      "d\xC3\xA9"
      "fs \xF0\x9F\x98\x80\0z",
      12);
  const std::wstring sWide = kal::str::to_utfWide<wchar_t>(sUtf8);
  const std::u16string sUtf16 = kal::str::to_utfWide(sUtf8);
  EXPECT_EQ(std::wstring(sUtf16.begin(), sUtf16.end()), sWide);
  // Nine units: five up to the space, two surrogates for U+1F600, the NUL and the z.
  EXPECT_EQ(sWide, std::wstring(L"d\u00E9fs \U0001F600\0z", 9));
  EXPECT_EQ(kal::str::to_utf8(sWide), sUtf8);
  EXPECT_EQ(kal::str::to_utf8(std::wstring()), "");
}

TEST(WideUtfTest, IllFormedTextIsRefusedAsByTheUtf16Forms) {
  // A high surrogate followed by b instead of a low surrogate has no UTF-8 form.
  const std::wstring sLoneSurrogate = {L'a', static_cast<wchar_t>(0xD800), L'b'};
  EXPECT_THROW((void)kal::str::to_utf8(sLoneSurrogate), kal::str::UtfError);
  EXPECT_THROW((void)kal::str::to_utfWide<wchar_t>("a\xFF"), kal::str::UtfError);
}

}  // namespace
