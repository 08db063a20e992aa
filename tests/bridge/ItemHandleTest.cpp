// The item handle: construction from three texts and by copy, the three properties, and
// use after disposal. The ownership model shared with the node handle is tested in
// HandleOwnershipTest.
#include "bridge/definition/Item.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TextTriples.h"
#include "kal/str/UtfError.h"
#include "support/HostExpect.h"

namespace {

using namespace std::string_literals;
using namespace System::literals;
using kal::bridge::definition::Item;
using kal::test::kNullText;
using kal::test::unitsOf;
using System::gcnew;
using System::Ref;
using System::String;

const std::u16string kUnpairedSurrogate = u"bad "s + char16_t(0xD800);

TEST(ItemConstructionTest, ThreeTextsReadBackInParameterOrder) {
  // Three different texts, so two swapped parameters would show. They are checked through the
  // properties and again in the record, as a swap made both on the way in and on the way out would
  // cancel itself in the properties alone.
  Ref<Item> item = gcnew<Item>(u"the id"_hs, u"the name"_hs, u"the description"_hs);
  EXPECT_EQ(unitsOf(item->get_Id()), u"the id");
  EXPECT_EQ(unitsOf(item->get_Name()), u"the name");
  EXPECT_EQ(unitsOf(item->get_Description()), u"the description");
  EXPECT_EQ(item->item().sIdGet(), "the id");
  EXPECT_EQ(item->item().sNameGet(), "the name");
  EXPECT_EQ(item->item().sDescriptionGet(), "the description");
  item->Dispose();
}

TEST(ItemConstructionTest, EmptyTextsReadBackEmptyNotNull) {
  Ref<Item> item = gcnew<Item>(u""_hs, u""_hs, u""_hs);
  EXPECT_EQ(unitsOf(item->get_Id()), u"");
  EXPECT_EQ(unitsOf(item->get_Name()), u"");
  EXPECT_EQ(unitsOf(item->get_Description()), u"");
  item->Dispose();
}

class ItemNullTextTest : public ::testing::TestWithParam<kal::test::TextTriple> {};

// No handle results; that nothing stays allocated is the leak checker's to see.
TEST_P(ItemNullTextTest, IsRejectedAndMakesNoHandle) {
  // Declared outside the macro so that it can be looked at afterwards: the constructor throws
  // before the assignment happens, and the reference keeps its initial null.
  Ref<Item> item;
  EXPECT_THROW_PARAM(item = gcnew<Item>(GetParam().sId, GetParam().sName, GetParam().sDescription),
                     System::ArgumentNullException, kNullText);
  EXPECT_EQ(item, nullptr);
}

INSTANTIATE_TEST_SUITE_P(OneNull, ItemNullTextTest,
                         ::testing::ValuesIn(kal::test::oneNullTextTriples()),
                         [](const auto& info) { return info.param.sCase; });

// Two texts fail with different errors; the first converted (Description, then Name, then
// Id) decides which one the caller sees.
TEST(ItemConstructionTest, ConvertsDescriptionThenNameThenId) {
  // Each line pairs a null with an ill-formed text so that the order decides the error. In the
  // first, the bad description fails before the null identifier is looked at; in the second, the
  // description passes and the null name fails before the bad identifier. The last two test
  // description against name and name against identifier.
  const Ref<String> sBad = String::From(kUnpairedSurrogate);
  const Ref<String> sGood = u"good"_hs;
  EXPECT_THROW(gcnew<Item>(nullptr, sGood, sBad), kal::str::UtfError);
  EXPECT_THROW(gcnew<Item>(sBad, nullptr, sGood), System::ArgumentNullException);
  EXPECT_THROW(gcnew<Item>(sGood, sBad, nullptr), System::ArgumentNullException);
  EXPECT_THROW(gcnew<Item>(nullptr, sBad, sGood), kal::str::UtfError);
}

TEST(ItemCopyTest, CopyHoldsTheTextsAndIsIndependentBothWays) {
  Ref<Item> source = gcnew<Item>(u"id"_hs, u"source name"_hs, u"description"_hs);
  Ref<Item> copy = gcnew<Item>(source);
  // Different record addresses show a deep copy; the writes below then go one way and the other,
  // and neither reaches the opposite record.
  EXPECT_NE(&copy->item(), &source->item());
  EXPECT_EQ(unitsOf(copy->get_Id()), u"id");
  EXPECT_EQ(unitsOf(copy->get_Name()), u"source name");
  EXPECT_EQ(unitsOf(copy->get_Description()), u"description");

  copy->set_Name(u"copy name"_hs);
  EXPECT_EQ(unitsOf(source->get_Name()), u"source name");
  source->set_Name(u"new source name"_hs);
  EXPECT_EQ(unitsOf(copy->get_Name()), u"copy name");

  // The copy must still read after its source's record is freed; each owning handle is disposed
  // for itself.
  source->Dispose();
  EXPECT_EQ(unitsOf(copy->get_Name()), u"copy name");
  copy->Dispose();
}

TEST(ItemCopyTest, CopyOfABorrowingHandleOwnsAFreeStandingRecord) {
  kal::definition::Item record("id", "name", "description");
  // Made from a record reference, this handle borrows and needs no disposal. The copy made from it
  // owns a new record, so it does.
  Ref<Item> borrowing = gcnew<Item>(record);
  Ref<Item> copy = gcnew<Item>(borrowing);
  copy->set_Id(u"changed"_hs);
  EXPECT_EQ(record.sIdGet(), "id");
  copy->Dispose();
  EXPECT_EQ(unitsOf(borrowing->get_Id()), u"id");
}

TEST(ItemCopyTest, CopyOfANullHandleRaisesNullReference) {
  Ref<Item> copy;
  // The typed null selects the copy constructor, which has to read the source's record and so
  // cannot treat null as an empty item.
  EXPECT_THROW_MSG(copy = gcnew<Item>(Ref<Item>()), System::NullReferenceException,
                   "Object reference not set to an instance of an object.");
  EXPECT_EQ(copy, nullptr);
}

// Writes go in both directions, since a handle that kept its own copy of the texts could pass a
// test of one direction alone.
TEST(ItemWrapTest, BorrowingHandleWorksOnTheRecordItself) {
  kal::definition::Item record("id", "name", "description");
  Ref<Item> item = gcnew<Item>(record);
  EXPECT_EQ(&item->item(), &record);
  item->set_Description(u"written through the handle"_hs);
  EXPECT_EQ(record.sDescriptionGet(), "written through the handle");
  record.vNameSet("written to the record");
  EXPECT_EQ(unitsOf(item->get_Name()), u"written to the record");
}

// One host property: its accessor pair and the place of its text in the record (0 for the
// identifier, 1 for the name, 2 for the description).
struct Property {
  std::string sName;
  Ref<String> (Item::*get)();
  void (Item::*set)(const Ref<String>&);
  // Index into the vector that recordTexts() returns, so the two must keep the same order.
  std::size_t place;
};
void PrintTo(const Property& property, std::ostream* os) {
  *os << property.sName;
}

class ItemPropertyTest : public ::testing::TestWithParam<Property> {
 protected:
  // m_item owns its record, and letting the reference go would not free it.
  ~ItemPropertyTest() override { m_item->Dispose(); }

  // The outer parentheses are required: a call binds tighter than .* does, so without them the
  // member pointer itself would be called.
  Ref<String> textGet() { return (*m_item.*GetParam().get)(); }
  void vTextSet(const Ref<String>& value) { (*m_item.*GetParam().set)(value); }
  // The three record texts, to show that a write reached only its own.
  std::vector<std::string> recordTexts() {
    const kal::definition::Item& record = m_item->item();
    return {record.sIdGet(), record.sNameGet(), record.sDescriptionGet()};
  }

  Ref<Item> m_item = gcnew<Item>(u"old id"_hs, u"old name"_hs, u"old description"_hs);
};

TEST_P(ItemPropertyTest, WriteOfTextsBeyondAsciiReachesOnlyItsOwnRecordText) {
  std::vector<std::string> expected = recordTexts();
  // Covers two-, three- and four-byte UTF-8 sequences. U+1F600 is the surrogate pair D83D DE00 in
  // UTF-16 and F0 9F 98 80 in UTF-8; U+10FFFF, the highest code point, is DBFF DFFF and F4 8F BF
  // BF.
  const std::u16string sText = u"Grüße 漢字 \U0001F600 \U0010FFFF";
  vTextSet(String::From(sText));
  EXPECT_EQ(unitsOf(textGet()), sText);
  // Just the one entry is replaced, so the comparison also fails when a setter writes to a
  // neighbouring text.
  expected[GetParam().place] = "Grüße 漢字 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF";
  EXPECT_EQ(recordTexts(), expected);
}

TEST_P(ItemPropertyTest, EmptyWriteReadsBackEmpty) {
  vTextSet(u""_hs);
  EXPECT_EQ(unitsOf(textGet()), u"");
}

TEST_P(ItemPropertyTest, NullWriteIsRejectedAndKeepsTheText) {
  const std::vector<std::string> before = recordTexts();
  EXPECT_THROW_PARAM(vTextSet(nullptr), System::ArgumentNullException, kNullText);
  EXPECT_EQ(recordTexts(), before);
}

TEST_P(ItemPropertyTest, IllFormedWriteIsRejectedAndKeepsTheText) {
  // The text has four valid characters before the surrogate, so a setter that converted straight
  // into the record could leave "bad " behind. Comparing all three texts rules that out.
  const std::vector<std::string> before = recordTexts();
  EXPECT_THROW(vTextSet(String::From(kUnpairedSurrogate)), kal::str::UtfError);
  EXPECT_EQ(recordTexts(), before);
}

// A record text that is not UTF-8 (placed natively) fails on the way out, unchanged.
TEST_P(ItemPropertyTest, IllFormedRecordTextRaisesOnReadAndStays) {
  kal::definition::Item& record = m_item->item();
  // Assigning to the record keeps its address, so the handle sees the new texts. All three are the
  // same because the parameter picks which one is read. FF cannot occur in UTF-8, and "ok" fills
  // indexes 0 and 1, so the error is at 2.
  record = kal::definition::Item("ok\xFF", "ok\xFF", "ok\xFF");
  EXPECT_THROW_THAT(textGet(), kal::str::UtfError, EXPECT_EQ(e.indexGet(), 2u));
  EXPECT_EQ(record, kal::definition::Item("ok\xFF", "ok\xFF", "ok\xFF"));
}

INSTANTIATE_TEST_SUITE_P(Properties, ItemPropertyTest,
                         ::testing::ValuesIn(std::vector<Property>{
                             {"Id", &Item::get_Id, &Item::set_Id, 0},
                             {"Name", &Item::get_Name, &Item::set_Name, 1},
                             {"Description", &Item::get_Description, &Item::set_Description, 2},
                         }),
                         [](const auto& info) { return info.param.sName; });

struct DisposedUse {
  std::string sName;
  // Takes the reference and not an Item&, because CopyFrom passes the handle itself to a
  // constructor.
  std::function<void(const Ref<Item>&)> use;
};
void PrintTo(const DisposedUse& disposedUse, std::ostream* os) {
  *os << disposedUse.sName;
}

class ItemDisposedTest : public ::testing::TestWithParam<DisposedUse> {};

// The released record is not touched: its pointer is null, so touching it would crash.
TEST_P(ItemDisposedTest, UseOfADisposedOwningHandleRaisesObjectDisposed) {
  Ref<Item> item = gcnew<Item>(u"id"_hs, u"name"_hs, u"description"_hs);
  item->Dispose();
  EXPECT_THROW_MSG(
      GetParam().use(item), System::ObjectDisposedException,
      "Cannot access a disposed object.\r\nObject name: 'kal.bridge.definition.Item'.");
  // Disposal is the one call that stays allowed on a disposed handle.
  EXPECT_NO_THROW(item->Dispose());
}

// NameSetNull shows the order of the checks: on a live handle a null raises ArgumentNullException,
// but here the disposed state is reported first. CopyFrom shows that the error also comes from a
// source handle that another constructor reads.
INSTANTIATE_TEST_SUITE_P(
    Members, ItemDisposedTest,
    ::testing::ValuesIn(std::vector<DisposedUse>{
        {"IdGet", [](const Ref<Item>& item) { item->get_Id(); }},
        {"IdSet", [](const Ref<Item>& item) { item->set_Id(u"new"_hs); }},
        {"NameGet", [](const Ref<Item>& item) { item->get_Name(); }},
        {"NameSet", [](const Ref<Item>& item) { item->set_Name(u"new"_hs); }},
        {"NameSetNull", [](const Ref<Item>& item) { item->set_Name(nullptr); }},
        {"DescriptionGet", [](const Ref<Item>& item) { item->get_Description(); }},
        {"DescriptionSet", [](const Ref<Item>& item) { item->set_Description(u"new"_hs); }},
        {"RecordGet", [](const Ref<Item>& item) { item->item(); }},
        {"CopyFrom", [](const Ref<Item>& item) { gcnew<Item>(item); }},
    }),
    [](const auto& info) { return info.param.sName; });

}  // namespace
