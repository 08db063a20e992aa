/*
 * Exercises adding a child to a node: what the new entry holds, which keys are refused, and what
 * is left behind when the call fails. The first fixture builds a small tree and passes nodeAdd an
 * item that lives inside that same tree, then compares pictures of the tree, addresses included,
 * from before and after. The duplicate tests use the same before-and-after comparison around a
 * refused insertion. The remaining tests separate the key, fixed when a child is inserted, from
 * the identifier in its item, which can change later.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>

#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"
#include "support/AllocationControl.h"
#include "support/TreePicture.h"

namespace {

using kal::definition::DuplicateKeyError;
using kal::definition::Item;
using kal::definition::Node;
using kal::test::Addresses;
using kal::test::treePicture;

// Longer than any short-string buffer, so every copy of a text allocates.
std::string sLong(const std::string& sText) {
  return sText + std::string(48, '.');
}

Item itemLong(const std::string& sId) {
  return Item(sLong(sId), sLong(sId + " name"), sLong(sId + " description"));
}

// The node receiving the item and the node whose item is passed, both in one tree:
//   root ── a ── a1
//        └─ b
struct ItemSourceCase {
  const char* sName;
  const char* sTarget;
  const char* sSource;
};

void PrintTo(const ItemSourceCase& value, std::ostream* pOut) {
  *pOut << value.sName;
}

const ItemSourceCase kItemSources[] = {
    {"RootsOwnItem", "root", "root"}, {"InnerNodesOwnItem", "a", "a"},
    {"LeafsOwnItem", "a1", "a1"},     {"SiblingsItem", "a", "b"},
    {"ParentsItem", "a1", "a"},       {"DescendantsItem", "root", "a1"},
};

class NodeAddItemSourceTest : public testing::TestWithParam<ItemSourceCase> {
 protected:
  NodeAddItemSourceTest() {
    m_root.item() = itemLong("root");
    Node& a = m_root.nodeAdd(itemLong("a"));
    // Elements of a braced list are evaluated left to right, so "a1" is added before "b". The
    // stored pointers rely on nodes staying at their addresses while others are added.
    m_nodes = {{"root", &m_root},
               {"a", &a},
               {"a1", &a.nodeAdd(itemLong("a1"))},
               {"b", &m_root.nodeAdd(itemLong("b"))}};
    m_pTarget = m_nodes.at(GetParam().sTarget);
    m_pSource = &m_nodes.at(GetParam().sSource)->item();
    // The expected item is a copy because m_pSource points into the tree under test. The picture
    // comes last, once the whole tree stands.
    m_sourceBefore = *m_pSource;
    m_snapshotBefore = treePicture(m_root, Addresses::Shown);
  }

  Node m_root;
  std::map<std::string, Node*> m_nodes;
  Node* m_pTarget = nullptr;
  Item* m_pSource = nullptr;
  Item m_sourceBefore;
  std::string m_snapshotBefore;
};

TEST_P(NodeAddItemSourceTest, NewChildCarriesItsOwnCopyUnderTheIdentifier) {
  // The argument is a reference into the tree being changed. In "DescendantsItem" the root
  // receives the item of its grandchild "a1", which must be copied intact although the root's own
  // map is growing.
  Node& added = m_pTarget->nodeAdd(*m_pSource);

  const auto& children = m_pTarget->children();
  const std::string& sKey = m_sourceBefore.sIdGet();
  ASSERT_EQ(children.count(sKey), 1u);
  EXPECT_EQ(&children.at(sKey), &added);
  EXPECT_FALSE(added.boHasChildren());
  EXPECT_EQ(added.item(), m_sourceBefore);
  EXPECT_EQ(*m_pSource, m_sourceBefore);

  // Changing one side and checking the other, in both directions, shows that the two items share
  // nothing. The source's name is put back in between because the final picture must equal the one
  // taken before the insertion.
  m_pSource->vNameSet("source changed");
  EXPECT_EQ(added.item(), m_sourceBefore);
  m_pSource->vNameSet(m_sourceBefore.sNameGet());
  added.item().vDescriptionSet("copy changed");
  EXPECT_EQ(*m_pSource, m_sourceBefore);

  EXPECT_EQ(treePicture(m_root, Addresses::Shown, &added), m_snapshotBefore)
      << "only the new entry may be added";
}

TEST_P(NodeAddItemSourceTest, TreeIsUnchangedWhenMemoryRunsOut) {
  Node* pAdded = nullptr;
  // pAdded is assigned when nodeAdd returns, so a throwing attempt leaves it null and the later
  // null check proves that an attempt got through.
  kal::test::allocationFailuresSweep(
      [&] { pAdded = &m_pTarget->nodeAdd(*m_pSource); },
      [&](std::size_t) { EXPECT_EQ(treePicture(m_root, Addresses::Shown), m_snapshotBefore); });
  ASSERT_NE(pAdded, nullptr);
  EXPECT_EQ(pAdded->item(), m_sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(Items, NodeAddItemSourceTest, testing::ValuesIn(kItemSources),
                         [](const auto& info) { return std::string(info.param.sName); });

// A child present under `sKey` (renamed to `sRenamedTo` when given), then an item whose
// identifier is `sKey` again.
struct DuplicateCase {
  const char* sName;
  std::string sKey;
  std::string sRenamedTo;
};

void PrintTo(const DuplicateCase& value, std::ostream* pOut) {
  *pOut << value.sName;
}

const DuplicateCase kDuplicates[] = {
    {"PlainKey", "key", ""},
    {"EmptyKey", "", ""},
    {"TwoByteKey", "\xC3\xA9", ""},
    {"KeyOfARenamedChild", "key", "renamed"},
};

class NodeAddDuplicateTest : public testing::TestWithParam<DuplicateCase> {};

TEST_P(NodeAddDuplicateTest, ThrowsNamingTheKeyAndChangesNothing) {
  const std::string& sKey = GetParam().sKey;
  Node root;
  root.nodeAdd(Item("before", "", ""));
  Node& present = root.nodeAdd(Item(sKey, "present", "present"));
  // An empty sRenamedTo stands for "no rename", so the table cannot express renaming to the empty
  // text.
  if (!GetParam().sRenamedTo.empty()) {
    present.item().vIdSet(GetParam().sRenamedTo);
  }
  // The neighbours give the key different places in the map: "key" falls between "before" and
  // "\x7F", the empty key comes ahead of both, and the two-byte key after both.
  root.nodeAdd(Item("\x7F", "", ""));
  const std::string snapshotBefore = treePicture(root, Addresses::Shown);

  try {
    root.nodeAdd(Item(sKey, "new", "new"));
    FAIL() << "a duplicate key was accepted";
  } catch (const std::invalid_argument& error) {
    // The error is caught as the standard base class and then narrowed, so both ways of catching
    // it are covered. For the empty key this substring check holds for whatever the message says;
    // the sKeyGet comparison below is what pins the key.
    EXPECT_THAT(error.what(), testing::HasSubstr(sKey));
    const auto* pDuplicate = dynamic_cast<const DuplicateKeyError*>(&error);
    ASSERT_NE(pDuplicate, nullptr);
    EXPECT_EQ(pDuplicate->sKeyGet(), sKey);
  }
  EXPECT_EQ(treePicture(root, Addresses::Shown), snapshotBefore);
}

INSTANTIATE_TEST_SUITE_P(Keys, NodeAddDuplicateTest, testing::ValuesIn(kDuplicates),
                         [](const auto& info) { return std::string(info.param.sName); });

TEST(NodeAddTest, DuplicateMessageShowsControlBytesEscaped) {
  // Seven bytes counted explicitly, since the second one is a NUL that would otherwise end the
  // text after "a".
  const std::string sKey("a\0b\x01\x7F\xC3\xA9", 7);
  Node root;
  root.nodeAdd(Item(sKey, "", ""));
  try {
    root.nodeAdd(Item(sKey, "", ""));
    FAIL() << "a duplicate key was accepted";
  } catch (const DuplicateKeyError& error) {
    // EXPECT_STREQ reads up to the first NUL, so a raw NUL in the message would cut it short and
    // fail. The bytes 0x00, 0x01 and 0x7F appear as escapes, while the two bytes of the UTF-8
    // letter pass through unchanged.
    EXPECT_STREQ(error.what(), "duplicate key 'a\\x00b\\x01\\x7F\xC3\xA9'");
    EXPECT_EQ(error.sKeyGet(), sKey);
  }
}

TEST(NodeAddTest, KeysNeedBeUniqueOnlyWithinOneNode) {
  Node root;
  Node& child = root.nodeAdd(Item("key", "child", ""));
  Node& grandchild = child.nodeAdd(Item("key", "grandchild", ""));
  EXPECT_EQ(grandchild.item().sNameGet(), "grandchild");
  EXPECT_EQ(&child.children().at("key"), &grandchild);
}

TEST(NodeAddTest, RenamedChildFreesItsIdentifierButNotItsKey) {
  Node root;
  Node& renamed = root.nodeAdd(Item("old", "", ""));
  renamed.item().vIdSet("new");
  // Both children now have the identifier "new", yet the insertion succeeds: the first is still
  // stored under "old", so the key "new" is free.
  Node& added = root.nodeAdd(Item("new", "", ""));
  EXPECT_NE(&added, &renamed);
  EXPECT_EQ(&root.children().at("old"), &renamed);
  EXPECT_EQ(&root.children().at("new"), &added);
}

}  // namespace
