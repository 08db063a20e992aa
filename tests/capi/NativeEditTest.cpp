// Editing through the C interface: a child under a key of the caller's, removal of a whole
// subtree with every removed node in the removal log (and an address reused by a later add
// told apart from the removed record), moves that keep every address, and moves that are
// refused leaving the tree as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "definition/Node.h"
#include "support/TreePicture.h"

namespace {

using kal::test::childAdd;
using kal::test::length;
using kal::test::textGet;
using kal::test::Tree;
using kal::test::units;

std::string picture(kal_node* node) {
  return kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(node),
                                kal::test::Addresses::Shown);
}

kal_status childRemove(const Tree& tree, kal_node* node, std::u16string_view sKey,
                       int32_t& boRemoved) {
  return kal_node_child_remove(tree.get(), node, units(sKey), length(sKey), &boRemoved);
}

kal_status childMove(const Tree& tree, kal_node* node, std::u16string_view sKey,
                     kal_node* newParent, std::u16string_view sNewKey) {
  return kal_node_child_move(tree.get(), node, units(sKey), length(sKey), newParent, units(sNewKey),
                             length(sNewKey));
}

// root ── a ── a1 ── a11
//      │    └─ a2
//      └─ b
class NativeEditTest : public ::testing::Test {
 protected:
  NativeEditTest()
      : m_a(childAdd(m_tree, m_tree.root(), u"a", u"A")),
        m_a1(childAdd(m_tree, m_a, u"a1")),
        m_a11(childAdd(m_tree, m_a1, u"a11")),
        m_a2(childAdd(m_tree, m_a, u"a2")),
        m_b(childAdd(m_tree, m_tree.root(), u"b")) {}

  // kal_tree_node_removed's answer, or -1 when it fails.
  int32_t removed(const kal_node* node, int64_t removalsSeen) const {
    int32_t boRemoved = -1;
    return kal_tree_node_removed(m_tree.get(), node, removalsSeen, &boRemoved) == KAL_STATUS_OK
               ? boRemoved
               : -1;
  }

  Tree m_tree;
  kal_node* m_a;
  kal_node* m_a1;
  kal_node* m_a11;
  kal_node* m_a2;
  kal_node* m_b;
};

TEST_F(NativeEditTest, ChildAddTakesTheKeyGivenNotTheIdentifier) {
  kal_item* item = nullptr;
  ASSERT_EQ(kal_item_create(units(u"id"), 2, units(u"Name"), 4, nullptr, 0, &item), KAL_STATUS_OK);
  kal_node* child = nullptr;
  ASSERT_EQ(kal_node_child_add(m_tree.get(), m_b, units(u"key"), 3, nullptr, item, &child),
            KAL_STATUS_OK);
  kal_item_destroy(item);
  EXPECT_EQ(textGet(kal_node_item(child), KAL_FIELD_ID), u"id");
  EXPECT_EQ(kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(m_b)),
            "(1:b0:0:(3:key2:id4:Name0:))");

  // An item of the tree itself, and a key that is taken.
  kal_node* copy = nullptr;
  ASSERT_EQ(kal_node_child_add(m_tree.get(), m_a, units(u"copy"), 4, m_tree.get(),
                               kal_node_item(m_a), &copy),
            KAL_STATUS_OK);
  EXPECT_EQ(textGet(kal_node_item(copy), KAL_FIELD_NAME), u"A");
  const std::string sBefore = picture(m_tree.root());
  kal_node* refused = nullptr;
  EXPECT_EQ(kal_node_child_add(m_tree.get(), m_a, units(u"a1"), 2, m_tree.get(), kal_node_item(m_b),
                               &refused),
            KAL_STATUS_DUPLICATE_KEY);
  EXPECT_EQ(kal::test::lastMessage(), "duplicate key 'a1'");
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(picture(m_tree.root()), sBefore);
  EXPECT_EQ(kal_node_child_add(m_tree.get(), m_a, nullptr, -1, m_tree.get(), kal_node_item(m_b),
                               &refused),
            KAL_STATUS_NULL_TEXT);
}

TEST_F(NativeEditTest, RemoveTakesTheSubtreeAndLogsEveryNodeOfIt) {
  int32_t boRemoved = -1;
  ASSERT_EQ(childRemove(m_tree, m_tree.root(), u"a", boRemoved), KAL_STATUS_OK);
  EXPECT_EQ(boRemoved, 1);
  EXPECT_EQ(kal_tree_removal_count(m_tree.get()), 1);
  EXPECT_EQ(kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(m_tree.root())),
            "(0:0:0:(1:b1:b0:0:))");
  // Pointers taken before the removal: the subtree's are gone, to the grandchild's grandchild.
  for (kal_node* node : {m_a, m_a1, m_a11, m_a2}) {
    EXPECT_EQ(removed(node, 0), 1);
  }
  EXPECT_EQ(removed(m_b, 0), 0);
  EXPECT_EQ(removed(m_tree.root(), 0), 0);
  // The same addresses taken after the removal would be records made since.
  EXPECT_EQ(removed(m_a11, 1), 0);
}

TEST_F(NativeEditTest, RemoveOfAMissingKeyChangesNothing) {
  const std::string sBefore = picture(m_tree.root());
  int32_t boRemoved = -1;
  ASSERT_EQ(childRemove(m_tree, m_tree.root(), u"a1", boRemoved), KAL_STATUS_OK);  // a grandchild
  EXPECT_EQ(boRemoved, 0);
  EXPECT_EQ(kal_tree_removal_count(m_tree.get()), 0);
  EXPECT_EQ(picture(m_tree.root()), sBefore);
  EXPECT_EQ(removed(m_a1, 0), 0);
  EXPECT_EQ(kal_node_child_remove(m_tree.get(), m_tree.root(), nullptr, -1, &boRemoved),
            KAL_STATUS_NULL_TEXT);
}

// An add after a removal may get a removed node's address: the old pointer stays removed,
// the new one is valid, and a second removal of that address is logged with its own number.
TEST_F(NativeEditTest, AddressReusedAfterARemovalIsToldApartFromTheRemovedRecord) {
  int32_t boRemoved = 0;
  ASSERT_EQ(childRemove(m_tree, m_a, u"a2", boRemoved), KAL_STATUS_OK);
  std::vector<kal_node*> added;
  for (int i = 0; i < 64 && (added.empty() || added.back() != m_a2); ++i) {
    added.push_back(childAdd(m_tree, m_b, std::u16string{u'n', static_cast<char16_t>(u'A' + i)}));
  }
  EXPECT_EQ(removed(m_a2, 0), 1);
  for (kal_node* node : added) {
    EXPECT_EQ(removed(node, 1), 0);
  }
  // A quarantining allocator (AddressSanitizer's) does not hand the address out again soon.
  if (added.back() == m_a2) {
    ASSERT_EQ(childRemove(m_tree, m_tree.root(), u"b", boRemoved), KAL_STATUS_OK);
    EXPECT_EQ(removed(m_a2, 1), 1);
  }
}

TEST_F(NativeEditTest, MoveKeepsEveryAddressUnderTheNewKey) {
  ASSERT_EQ(childMove(m_tree, m_a, u"a1", m_b, u"moved"), KAL_STATUS_OK);
  EXPECT_EQ(kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(m_tree.root())),
            "(0:0:0:(1:a1:a1:A0:(2:a22:a20:0:))(1:b1:b0:0:(5:moved2:a10:0:(3:a113:a110:0:))))");
  int32_t count = 0;
  int64_t keyUnits = 0;
  kal_node* child = nullptr;
  int32_t keyLength = 0;
  uint16_t key[8];
  ASSERT_EQ(kal_node_children_count(m_tree.get(), m_b, &count, &keyUnits), KAL_STATUS_OK);
  ASSERT_EQ(kal_node_children_get(m_tree.get(), m_b, key, 8, &keyLength, &child, 1), KAL_STATUS_OK);
  EXPECT_EQ(child, m_a1);
  EXPECT_EQ(textGet(kal_node_item(m_a11), KAL_FIELD_ID), u"a11");
  EXPECT_EQ(kal_tree_removal_count(m_tree.get()), 0);
  EXPECT_EQ(removed(m_a11, 0), 0);
}

struct RefusedMoveCase {
  const char* sName;
  std::u16string sKey;  // of a child of a
  std::u16string sNewParent;
  std::u16string sNewKey;
  kal_status expected;
  const char* sMessage;
};

class NativeRefusedMoveTest : public NativeEditTest,
                              public ::testing::WithParamInterface<RefusedMoveCase> {};

TEST_P(NativeRefusedMoveTest, RefusedWithItsStatusAndTheTreeUnchanged) {
  const RefusedMoveCase& c = GetParam();
  childAdd(m_tree, m_b, u"taken");
  const std::string sBefore = picture(m_tree.root());
  kal_node* newParent = nullptr;
  ASSERT_EQ(kal_node_find(m_tree.get(), m_tree.root(), units(c.sNewParent), length(c.sNewParent),
                          &newParent),
            KAL_STATUS_OK);
  EXPECT_EQ(childMove(m_tree, m_a, c.sKey, newParent, c.sNewKey), c.expected);
  EXPECT_EQ(kal::test::lastMessage(), c.sMessage);
  EXPECT_EQ(picture(m_tree.root()), sBefore);
}

const RefusedMoveCase kRefusedMoves[] = {
    {"NoChildUnderTheKey", u"a9", u"b", u"a9", KAL_STATUS_NO_SUCH_KEY,
     "no child under the key 'a9'"},
    {"NewKeyTakenAtTheNewParent", u"a1", u"b", u"taken", KAL_STATUS_DUPLICATE_KEY,
     "duplicate key 'taken'"},
    {"NewKeyTakenBesideIt", u"a1", u"a", u"a2", KAL_STATUS_DUPLICATE_KEY, "duplicate key 'a2'"},
    {"IntoItself", u"a1", u"a1", u"a1", KAL_STATUS_INTO_OWN_SUBTREE,
     "a node cannot be moved into its own subtree"},
    {"IntoItsChild", u"a1", u"a11", u"x", KAL_STATUS_INTO_OWN_SUBTREE,
     "a node cannot be moved into its own subtree"},
};

INSTANTIATE_TEST_SUITE_P(Moves, NativeRefusedMoveTest, ::testing::ValuesIn(kRefusedMoves),
                         [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
