// Texts through the C interface: the converter's round trips and refusals, the retry
// protocol of results, and the three texts of items with their order of conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"

namespace {

using kal::test::length;
using kal::test::textGet;
using kal::test::units;
using namespace std::string_literals;

// The same text in both encodings, so that one case serves both directions of the converter.
struct TextCase {
  std::string sName;
  std::u16string sUtf16;
  std::string sUtf8;
};

// The s suffix keeps the text after the NUL: "a\0b"s has three characters, where a plain literal
// would end after a. The long case has 5000 units in UTF-16 and 15000 bytes in UTF-8.
std::vector<TextCase> textCases() {
  return {
      {"Empty", u"", ""},
      {"Ascii", u"colours", "colours"},
      {"NulInside", u"a\0b"s, "a\0b"s},
      {"ControlCharacters", u"\r\t\n", "\r\t\n"},
      {"TwoBytes", u"Grün", "Gr\xC3\xBCn"},
      {"LastBmp", u"\uFFFF", "\xEF\xBF\xBF"},
      {"Emoji", u"Minze \U0001F33F", "Minze \xF0\x9F\x8C\xBF"},
      {"MixedScripts", u"Tee \u00E9t\u00E9 \u8336 \U0001F375 green tea, \u7DD1\u8336 \u00E0 l'eau",
       "Tee \xC3\xA9t\xC3\xA9 \xE8\x8C\xB6 \xF0\x9F\x8D\xB5 green tea, \xE7\xB7\x91\xE8\x8C\xB6 "
       "\xC3\xA0 l'eau"},
      {"Long", std::u16string(5000, u'\u9752'),
       [] {
         std::string s;
         for (int i = 0; i < 5000; ++i)
           s += "\xE9\x9D\x92";
         return s;
       }()},
  };
}

// Makes units of different types comparable. Where char is signed, the byte 0xC3 is -61 and would
// never equal its unsigned value 195; going through the unsigned type of the same width gives 195
// on both sides.
template <class TUnit>
uint32_t unitValue(TUnit unit) {
  return static_cast<std::make_unsigned_t<TUnit>>(unit);
}

class NativeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NativeTextTest, Utf16ToUtf8WithRetry) {
  const TextCase& c = GetParam();
  int32_t size = -1;
  char probe = 'x';
  // A capacity of 0 asks only for the size, and the probe shows that nothing was written. An empty
  // result fits even there, so that case gives OK instead of BUFFER_TOO_SMALL.
  const kal_status first = kal_utf16_to_utf8(units(c.sUtf16), length(c.sUtf16), &probe, 0, &size);
  EXPECT_EQ(first, c.sUtf8.empty() ? KAL_STATUS_OK : KAL_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(probe, 'x');
  ASSERT_EQ(size, static_cast<int32_t>(c.sUtf8.size()));
  std::string out(c.sUtf8.size(), '\0');
  ASSERT_EQ(kal_utf16_to_utf8(units(c.sUtf16), length(c.sUtf16), out.data(), size, &size),
            KAL_STATUS_OK);
  EXPECT_EQ(out, c.sUtf8);
}

TEST_P(NativeTextTest, Utf8ToUtf16) {
  const TextCase& c = GetParam();
  // Three units more than needed: the length has to come from size and not from the capacity, or
  // the string would keep its trailing zeros.
  std::u16string out(c.sUtf16.size() + 3, u'\0');
  int32_t size = -1;
  ASSERT_EQ(kal_utf8_to_utf16(c.sUtf8.data(), static_cast<int32_t>(c.sUtf8.size()),
                              reinterpret_cast<uint16_t*>(out.data()), length(out), &size),
            KAL_STATUS_OK);
  out.resize(static_cast<std::size_t>(size));
  EXPECT_EQ(out, c.sUtf16);
}

// A buffer of exactly the result's size takes it with nothing written past it; one unit
// short takes nothing and reports the size. Both directions and an item's text.
TEST_P(NativeTextTest, ResultFitsExactlyOrNothingIsWritten) {
  const TextCase& c = GetParam();
  // Takes the conversion as a function of buffer, capacity and size, so that the three calls below
  // share the same checks. The mark fills the buffer beforehand, and each unit that still holds it
  // counts as untouched.
  const auto vCheck = [](auto convert, std::size_t expectedSize, auto mark, const auto& sExpected) {
    std::vector<decltype(mark)> out(expectedSize + 16, mark);
    const auto exact = static_cast<int32_t>(expectedSize);
    int32_t size = -1;
    EXPECT_EQ(convert(out.data(), exact, &size), KAL_STATUS_OK);
    EXPECT_EQ(size, exact);
    EXPECT_TRUE(std::equal(sExpected.begin(), sExpected.end(), out.begin(),
                           [](auto a, auto b) { return unitValue(a) == unitValue(b); }));
    EXPECT_EQ(std::count(out.begin() + exact, out.end(), mark), 16);
    // An empty result has no smaller buffer to try: the capacity would be -1.
    if (exact > 0) {
      std::fill(out.begin(), out.end(), mark);
      size = -1;
      EXPECT_EQ(convert(out.data(), exact - 1, &size), KAL_STATUS_BUFFER_TOO_SMALL);
      EXPECT_EQ(size, exact);
      EXPECT_EQ(std::count(out.begin(), out.end(), mark), static_cast<std::ptrdiff_t>(out.size()));
    }
  };
  vCheck(
      [&](char* out, int32_t capacity, int32_t* size) {
        return kal_utf16_to_utf8(units(c.sUtf16), length(c.sUtf16), out, capacity, size);
      },
      c.sUtf8.size(), 'Z', c.sUtf8);
  vCheck(
      [&](uint16_t* out, int32_t capacity, int32_t* size) {
        return kal_utf8_to_utf16(c.sUtf8.data(), static_cast<int32_t>(c.sUtf8.size()), out,
                                 capacity, size);
      },
      c.sUtf16.size(), uint16_t{0x5A}, c.sUtf16);
  // The null tree passed with this item below means that it stands alone. The text goes in as the
  // identifier, so reading it back takes it through both conversions.
  kal_item* item = nullptr;
  ASSERT_EQ(kal_item_create(units(c.sUtf16), length(c.sUtf16), units(u""), 0, units(u""), 0, &item),
            KAL_STATUS_OK);
  vCheck(
      [&](uint16_t* out, int32_t capacity, int32_t* size) {
        return kal_item_text_get(nullptr, item, KAL_FIELD_ID, out, capacity, size);
      },
      c.sUtf16.size(), uint16_t{0x5A}, c.sUtf16);
  kal_item_destroy(item);
}

TEST_P(NativeTextTest, ItemTextsReadBackAsWritten) {
  const TextCase& c = GetParam();
  kal_item* item = nullptr;
  ASSERT_EQ(kal_item_create(units(u"i"), 1, units(u"n"), 1, units(u"d"), 1, &item), KAL_STATUS_OK);
  for (const kal_field field : {KAL_FIELD_ID, KAL_FIELD_NAME, KAL_FIELD_DESCRIPTION}) {
    ASSERT_EQ(kal_item_text_set(nullptr, item, field, units(c.sUtf16), length(c.sUtf16)),
              KAL_STATUS_OK);
    EXPECT_EQ(textGet(item, field), c.sUtf16);
  }
  kal_item_destroy(item);
}

INSTANTIATE_TEST_SUITE_P(Texts, NativeTextTest, ::testing::ValuesIn(textCases()),
                         [](const auto& info) { return info.param.sName; });

struct IllFormedCase {
  std::string sName;
  std::u16string sUtf16;
  // Counted in UTF-16 units from 0 and pointing at the unpaired unit itself: in xyz followed by a
  // lone high surrogate it is 3.
  int64_t index;
};

class NativeIllFormedUtf16Test : public ::testing::TestWithParam<IllFormedCase> {};

// Refused as ill formed whether the buffer has room for the result or none.
TEST_P(NativeIllFormedUtf16Test, RefusedWithItsIndex) {
  const IllFormedCase& c = GetParam();
  char out[64];
  // With capacity 0 a well-formed text would give BUFFER_TOO_SMALL. An ill-formed one must be
  // reported as such already on the call that asks for the size, so a host does not allocate for a
  // text that cannot be converted.
  for (const int32_t capacity : {64, 0}) {
    int32_t size = -1;
    EXPECT_EQ(kal_utf16_to_utf8(units(c.sUtf16), length(c.sUtf16), out, capacity, &size),
              KAL_STATUS_ILL_FORMED_TEXT);
    EXPECT_EQ(kal_last_error_index(), c.index);
    EXPECT_NE(kal::test::lastMessage().find("at index " + std::to_string(c.index)),
              std::string::npos)
        << kal::test::lastMessage();
  }
}

// In LoneHigh the c is a literal of its own because a hex escape takes in all the hex digits that
// follow, and c is one.
INSTANTIATE_TEST_SUITE_P(UnpairedSurrogates, NativeIllFormedUtf16Test,
                         ::testing::Values(IllFormedCase{"LoneHigh", u"ab\xD800"s + u"c", 2},
                                           IllFormedCase{"LoneLow", u"\xDC00"s, 0},
                                           IllFormedCase{"HighAtEnd", u"xyz\xDBFF"s, 3}),
                         [](const auto& info) { return info.param.sName; });

TEST(NativeTextFailureTest, InvalidUtf8IsRefusedWithItsOffset) {
  // The byte C0 never occurs in valid UTF-8. It follows the two bytes of ok, so the offset is 2,
  // counted in bytes as this input is.
  const std::string sBad = "ok\xC0\xAF";
  char16_t out[8];
  for (const int32_t capacity : {8, 0}) {
    int32_t size = 0;
    EXPECT_EQ(kal_utf8_to_utf16(sBad.data(), static_cast<int32_t>(sBad.size()),
                                reinterpret_cast<uint16_t*>(out), capacity, &size),
              KAL_STATUS_ILL_FORMED_TEXT);
    EXPECT_EQ(kal_last_error_index(), 2);
  }
}

TEST(NativeTextFailureTest, NullTextIsRefusedAndOtherFailuresForgetTheIndex) {
  char out[4];
  int32_t size = 0;
  EXPECT_EQ(kal_utf16_to_utf8(nullptr, -1, out, 4, &size), KAL_STATUS_NULL_TEXT);
  EXPECT_EQ(kal::test::lastMessage(), "NULLPTR is not supported for this conversion.");
  // A null text has no place to point at, so the index is -1 and cannot be mistaken for a
  // position, which starts at 0.
  EXPECT_EQ(kal_last_error_index(), -1);
}

// Description, then name, then identifier: the first text that fails decides, and no
// record is left behind.
struct OrderCase {
  std::string sName;
  // The cases keep bare pointers and own nothing, so what they point to must outlive the tests:
  // literals or the constant below.
  const uint16_t* pId;
  int32_t idLength;
  const uint16_t* pName;
  int32_t nameLength;
  const uint16_t* pDescription;
  int32_t descriptionLength;
  kal_status expected;
};

// An ordinary x and then a low surrogate without its high one, so conversion fails at index 1. It
// is a namespace constant because the cases point into it.
const std::u16string kLone = u"x\xDC00"s;

class NativeItemCreateOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NativeItemCreateOrderTest, FirstFailingTextDecides) {
  const OrderCase& c = GetParam();
  const int64_t before = kal_records_live_count();
  kal_item* item = nullptr;
  EXPECT_EQ(kal_item_create(c.pId, c.idLength, c.pName, c.nameLength, c.pDescription,
                            c.descriptionLength, &item),
            c.expected);
  // A failed create leaves the output as it was, here null, so there is nothing for the caller to
  // destroy.
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(kal_records_live_count(), before);
}

// Where two texts are bad, they fail in different ways, so the status tells which was looked at
// first. In BadNameBeforeNullId the description passes and the name gives ILL_FORMED_TEXT;
// starting with the identifier would have given NULL_TEXT.
INSTANTIATE_TEST_SUITE_P(
    Cases, NativeItemCreateOrderTest,
    ::testing::Values(OrderCase{"NullDescriptionBeforeBadName", units(u"i"), 1, units(kLone), 2,
                                nullptr, -1, KAL_STATUS_NULL_TEXT},
                      OrderCase{"BadDescriptionBeforeNullName", units(u"i"), 1, nullptr, -1,
                                units(kLone), 2, KAL_STATUS_ILL_FORMED_TEXT},
                      OrderCase{"BadNameBeforeNullId", nullptr, -1, units(kLone), 2, units(u"d"), 1,
                                KAL_STATUS_ILL_FORMED_TEXT},
                      OrderCase{"NullId", nullptr, -1, units(u"n"), 1, units(u"d"), 1,
                                KAL_STATUS_NULL_TEXT}),
    [](const auto& info) { return info.param.sName; });

TEST(NativeItemTest, CopyIsIndependentAndFailedWriteKeepsTheText) {
  const int64_t before = kal_records_live_count();
  kal_item* source = nullptr;
  kal_item* copy = nullptr;
  ASSERT_EQ(kal_item_create(units(u"id"), 2, units(u"name"), 4, units(u"desc"), 4, &source),
            KAL_STATUS_OK);
  ASSERT_EQ(kal_item_copy(nullptr, source, &copy), KAL_STATUS_OK);
  EXPECT_EQ(kal_records_live_count(), before + 2);
  ASSERT_EQ(kal_item_text_set(nullptr, copy, KAL_FIELD_NAME, units(u"other"), 5), KAL_STATUS_OK);
  EXPECT_EQ(textGet(source, KAL_FIELD_NAME), u"name");
  EXPECT_EQ(textGet(copy, KAL_FIELD_ID), u"id");

  // Both refusals come before the stored text is touched, so the name still reads other, the last
  // value written with success.
  EXPECT_EQ(kal_item_text_set(nullptr, copy, KAL_FIELD_NAME, units(kLone), length(kLone)),
            KAL_STATUS_ILL_FORMED_TEXT);
  EXPECT_EQ(kal_item_text_set(nullptr, copy, KAL_FIELD_NAME, nullptr, -1), KAL_STATUS_NULL_TEXT);
  EXPECT_EQ(textGet(copy, KAL_FIELD_NAME), u"other");
  kal_item_destroy(source);
  kal_item_destroy(copy);
  EXPECT_EQ(kal_records_live_count(), before);
}

TEST(NativeItemTest, UnknownFieldIsAnotherFailure) {
  kal_item* item = nullptr;
  ASSERT_EQ(kal_item_create(units(u""), 0, units(u""), 0, units(u""), 0, &item), KAL_STATUS_OK);
  int32_t size = 0;
  uint16_t out[4];
  // Neither 3 nor -1 names a field. The item and the text are valid in both calls, so only the
  // field number can be the cause of the failure.
  EXPECT_EQ(kal_item_text_get(nullptr, item, 3, out, 4, &size), KAL_STATUS_OTHER);
  EXPECT_EQ(kal_item_text_set(nullptr, item, -1, units(u"x"), 1), KAL_STATUS_OTHER);
  kal_item_destroy(item);
}

}  // namespace
