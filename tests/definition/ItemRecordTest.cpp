/*
 * Checks the three-text record's constructors, getters and setters, both in normal use and with
 * each allocation made to fail in turn. Tests that hold for one text at a time are parameterised:
 * a table row carries a getter and setter as member pointers, and the fixture calls through them,
 * so the same body runs for the identifier, the name and the description. Long texts force heap
 * use, which gives the failure sweeps something to interrupt.
 */
#include "definition/Item.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/AllocationControl.h"

namespace {

using kal::definition::Item;

// Longer than any short-string buffer, so every copy of it allocates.
const std::string kLong(64, 'x');

TEST(ItemTest, DefaultAndThreeEmptyTextsAreTheSameRecord) {
  const Item defaulted;
  const Item fromEmpty("", "", "");
  for (const Item* pItem : {&defaulted, &fromEmpty}) {
    EXPECT_EQ(pItem->sIdGet(), "");
    EXPECT_EQ(pItem->sNameGet(), "");
    EXPECT_EQ(pItem->sDescriptionGet(), "");
  }
}

TEST(ItemTest, ConstructorStoresTheTextsInOrderByteForByte) {
  // The explicit length 4 keeps the NUL in the middle and the byte after it; built from the bare
  // literal, the text would end after "id".
  const std::string sId("id\0\xFF", 4);
  const std::string sName = "N\xC3\xA4me";
  const std::string sDescription = "line\r\n";
  const Item item(sId, sName, sDescription);
  EXPECT_EQ(item.sIdGet(), sId);
  EXPECT_EQ(item.sNameGet(), sName);
  EXPECT_EQ(item.sDescriptionGet(), sDescription);
}

TEST(ItemTest, ConstructionReleasesWhatItBuiltWhenMemoryRunsOut) {
  const Item source(kLong, kLong + "n", kLong + "d");
  const auto vNothingHeld = [](std::size_t failAt) {
    EXPECT_EQ(kal::test::AllocationControl::heldGet(), 0) << "allocation " << failAt;
  };
  kal::test::allocationFailuresSweep([&] { Item built(kLong, kLong + "n", kLong + "d"); },
                                     vNothingHeld);
  // The source already exists here, so the swept call does nothing but copy it.
  kal::test::allocationFailuresSweep([&] { Item copy(source); }, vNothingHeld);
}

// One row per text of the record, reached through its accessor pair.
struct TextField {
  const char* sName;
  const std::string& (Item::*get)() const;
  void (Item::*set)(const std::string&);
};

void PrintTo(const TextField& value, std::ostream* pOut) {
  *pOut << value.sName;
}

const TextField kFields[] = {
    {"Id", &Item::sIdGet, &Item::vIdSet},
    {"Name", &Item::sNameGet, &Item::vNameSet},
    {"Description", &Item::sDescriptionGet, &Item::vDescriptionSet},
};

class ItemTextTest : public testing::TestWithParam<TextField> {
 protected:
  const std::string& sGet(const Item& item) const { return (item.*GetParam().get)(); }
  void vSet(Item& item, const std::string& sText) const { (item.*GetParam().set)(sText); }
};

TEST_P(ItemTextTest, GetterReturnsTheStoredTextItself) {
  Item item("i", "n", "d");
  // The reference is taken before the setter runs and compared by address after a long and an
  // empty text, so the setter has to change the string in place.
  const std::string& sText = sGet(item);
  vSet(item, kLong);
  EXPECT_EQ(&sGet(item), &sText);
  EXPECT_EQ(sText, kLong);
  vSet(item, "");
  EXPECT_EQ(&sGet(item), &sText);
  EXPECT_EQ(sText, "");
}

TEST_P(ItemTextTest, CopyIsIndependentOfItsSource) {
  Item source(kLong + "i", kLong + "n", kLong + "d");
  const std::string sOld = sGet(source);
  Item copy(source);
  EXPECT_EQ(sGet(copy), sOld);
  // Equal contents could still share one buffer, so the character addresses are compared too.
  EXPECT_NE(sGet(copy).data(), sGet(source).data());

  vSet(copy, "copy");
  EXPECT_EQ(sGet(source), sOld);
  vSet(source, "source");
  EXPECT_EQ(sGet(copy), "copy");
}

TEST_P(ItemTextTest, SetterKeepsTheOldTextWhenMemoryRunsOut) {
  Item item("old", "old", "old");
  // The text must still be "old" after a failed attempt, and the long text must be in place once
  // the sweep ends.
  kal::test::allocationFailuresSweep([&] { vSet(item, kLong); },
                                     [&](std::size_t) { EXPECT_EQ(sGet(item), "old"); });
  EXPECT_EQ(sGet(item), kLong);
}

INSTANTIATE_TEST_SUITE_P(Texts, ItemTextTest, testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
