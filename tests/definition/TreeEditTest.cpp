// Removing and moving entries: whole subtrees, no copies, and no change on a refusal.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "definition/Node.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kal/definition/TreeEdit.h"
#include "support/TreePicture.h"

namespace {

using kal::definition::boChildRemove;
using kal::definition::DuplicateKeyError;
using kal::definition::Item;
using kal::definition::MoveIntoSubtreeError;
using kal::definition::Node;
using kal::definition::nodeChildMove;
using kal::definition::nodeEntryFind;
using kal::test::Addresses;
using kal::test::treePicture;

// root ── a ── a1 ── a11
//      │    └─ a2
//      └─ b
class TreeEditTest : public testing::Test {
 protected:
  // Fills the tree in the order of the drawing and keeps the references that nodeAdd returns as
  // pointers, so a test can tell a node that was relinked from one that was copied. Each key
  // starts out equal to its item's identifier.
  TreeEditTest() {
    m_root.item() = Item("root", "", "");
    m_pA = &m_root.nodeAdd(Item("a", "A", ""));
    m_pA1 = &m_pA->nodeAdd(Item("a1", "", ""));
    m_pA11 = &m_pA1->nodeAdd(Item("a11", "", ""));
    m_pA->nodeAdd(Item("a2", "", ""));
    m_pB = &m_root.nodeAdd(Item("b", "", ""));
  }

  Node m_root;
  Node* m_pA = nullptr;
  Node* m_pA1 = nullptr;
  Node* m_pA11 = nullptr;
  Node* m_pB = nullptr;
};

TEST_F(TreeEditTest, EntryFoundAtAnyDepthUnderItsKey) {
  // From here the identifier and the map key differ. Expecting "a11" below shows that the key is
  // taken from the parent's entry and not from the item.
  m_pA11->item().vIdSet("renamed");
  const kal::definition::NodeEntry deep = nodeEntryFind(m_root, *m_pA11);
  EXPECT_EQ(deep.m_pParent, m_pA1);
  ASSERT_NE(deep.m_pKey, nullptr);
  EXPECT_EQ(*deep.m_pKey, "a11");
  EXPECT_EQ(nodeEntryFind(m_root, *m_pB).m_pParent, &m_root);
  // The top of the searched tree is not an entry of any parent, so both it and a node that is not
  // found give a null parent.
  EXPECT_EQ(nodeEntryFind(m_root, m_root).m_pParent, nullptr);
  EXPECT_EQ(nodeEntryFind(*m_pA, *m_pB).m_pKey, nullptr);  // outside a's subtree
}

TEST_F(TreeEditTest, InsertMovesAWholeSubtreeInUnderItsKey) {
  Node subtree;
  subtree.item() = Item("s", "S", "");
  Node* const pInner = &subtree.nodeAdd(Item("s1", "", ""));
  Node& inserted = kal::definition::nodeChildInsert(*m_pB, "key", std::move(subtree));
  // The child of the moved subtree must still stand at its old address: the insert takes over the
  // nodes instead of rebuilding them.
  EXPECT_EQ(&inserted.children().at("s1"), pInner);
  // A picture writes each text as length:text. The inserted child reads 3:key for its key, then
  // 1:s, 1:S and 0: for identifier, name and description, so the key given to the call need not
  // match the identifier.
  EXPECT_EQ(treePicture(*m_pB), "(1:b0:0:(3:key1:s1:S0:(2:s12:s10:0:)))");

  Node other;
  other.nodeAdd(Item("o", "", ""));
  const std::string before = treePicture(m_root, Addresses::Shown);
  // The key is already in use, so the insert must throw before it takes anything out of its rvalue
  // argument. The last check shows that the refused subtree still owns its child and can be used
  // again.
  EXPECT_THROW(kal::definition::nodeChildInsert(*m_pB, "key", std::move(other)), DuplicateKeyError);
  EXPECT_EQ(treePicture(m_root, Addresses::Shown), before);
  EXPECT_EQ(treePicture(other), "(0:0:0:(1:o1:o0:0:))");
}

TEST_F(TreeEditTest, RemoveTakesTheWholeSubtree) {
  // The removed nodes are gone after this call, so m_pA1 and m_pA11 dangle and must not be read in
  // the rest of the test.
  EXPECT_TRUE(boChildRemove(*m_pA, "a1"));
  EXPECT_EQ(treePicture(m_root), "(4:root0:0:(1:a1:a1:A0:(2:a22:a20:0:))(1:b1:b0:0:))");
  EXPECT_EQ(m_root.pNodeByIdGet("a11"), nullptr);
}

TEST_F(TreeEditTest, RemoveOfAMissingKeyChangesNothing) {
  // With addresses in the picture, a node that was removed and put back as an equal copy would
  // also count as a change.
  const std::string before = treePicture(m_root, Addresses::Shown);
  EXPECT_FALSE(boChildRemove(m_root, "a1"));  // a grandchild's key, not a child's
  EXPECT_FALSE(boChildRemove(m_root, "c"));
  EXPECT_EQ(treePicture(m_root, Addresses::Shown), before);
}

// The key stays the entry's key even when the item's identifier has changed since.
TEST_F(TreeEditTest, MoveKeepsKeyAndEveryNodesAddress) {
  m_pA1->item().vIdSet("renamed");
  Node& moved = nodeChildMove(*m_pA, "a1", *m_pB);
  EXPECT_EQ(&moved, m_pA1);
  EXPECT_EQ(&moved.children().at("a11"), m_pA11);
  // The moved entry reads 2:a1 followed by 7:renamed: the key stays a1 while the identifier has
  // seven characters.
  EXPECT_EQ(treePicture(m_root),
            "(4:root0:0:(1:a1:a1:A0:(2:a22:a20:0:))"
            "(1:b1:b0:0:(2:a17:renamed0:0:(3:a113:a110:0:))))");
}

TEST_F(TreeEditTest, MoveToTheSameParentChangesNothing) {
  const std::string before = treePicture(m_root, Addresses::Shown);
  EXPECT_EQ(&nodeChildMove(*m_pA, "a1", *m_pA), m_pA1);
  // The key a1 is taken at the target, but by the moved node itself. That must count as no change
  // and not as a duplicate.
  EXPECT_EQ(&nodeChildMove(*m_pA, "a1", *m_pA, "a1"), m_pA1);
  EXPECT_EQ(treePicture(m_root, Addresses::Shown), before);
}

// A new key, at another parent or as a rename in place, before and after the siblings.
struct NewKeyMoveCase {
  const char* sName;
  const char* sNewParent;
  const char* sNewKey;
  const char* sPicture;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const NewKeyMoveCase& value, std::ostream* pOut) {
  *pOut << value.sName;
}

class NewKeyMoveTest : public TreeEditTest, public testing::WithParamInterface<NewKeyMoveCase> {};

TEST_P(NewKeyMoveTest, MovesUnderTheNewKeyKeepingEveryAddress) {
  const NewKeyMoveCase& c = GetParam();
  // The new parent is looked up before the move starts. For the renames in place it is the node
  // m_pA itself, so source and target are the same map.
  Node& moved = nodeChildMove(*m_pA, "a1", *m_root.pNodeByIdGet(c.sNewParent), c.sNewKey);
  EXPECT_EQ(&moved, m_pA1);
  EXPECT_EQ(&moved.children().at("a11"), m_pA11);
  EXPECT_EQ(treePicture(m_root), c.sPicture);
}

// Siblings are pictured in key order, which compares text and not numbers: a0 and a10 come before
// a2, and a3 comes after it. In these pictures the identifier stays a1, for example 2:a0 followed
// by 2:a1, because only the key changes.
const NewKeyMoveCase kNewKeyMoves[] = {
    {"ToAnotherParent", "b", "x",
     "(4:root0:0:(1:a1:a1:A0:(2:a22:a20:0:))(1:b1:b0:0:(1:x2:a10:0:(3:a113:a110:0:))))"},
    {"RenamedBeforeItsSibling", "a", "a0",
     "(4:root0:0:(1:a1:a1:A0:(2:a02:a10:0:(3:a113:a110:0:))(2:a22:a20:0:))(1:b1:b0:0:))"},
    {"RenamedAfterItsSibling", "a", "a3",
     "(4:root0:0:(1:a1:a1:A0:(2:a22:a20:0:)(2:a32:a10:0:(3:a113:a110:0:)))(1:b1:b0:0:))"},
    {"RenamedInItsOwnPlace", "a", "a10",
     "(4:root0:0:(1:a1:a1:A0:(3:a102:a10:0:(3:a113:a110:0:))(2:a22:a20:0:))(1:b1:b0:0:))"},
};

// The case name becomes part of the test name, so it must be unique within the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(TreeEdit, NewKeyMoveTest, testing::ValuesIn(kNewKeyMoves),
                         [](const auto& info) { return info.param.sName; });

struct RefusedMoveCase {
  const char* sName;
  const char* sParent;
  const char* sKey;
  const char* sNewParent;
  const char* sNewKey;  // null: the same key
  const char* sError;   // "duplicate", "subtree" or "missing"
};

void PrintTo(const RefusedMoveCase& value, std::ostream* pOut) {
  *pOut << value.sName;
}

class RefusedMoveTest : public TreeEditTest, public testing::WithParamInterface<RefusedMoveCase> {};

TEST_P(RefusedMoveTest, ThrowsAndChangesNothing) {
  const RefusedMoveCase& c = GetParam();
  // This gives the first case its collision: b now has a child a1 too. For IntoItsChild the lookup
  // of a1 must still find the node below a, since the one below b would be a legal target.
  m_pB->nodeAdd(Item("a1", "", ""));
  const std::string before = treePicture(m_root, Addresses::Shown);
  Node& parent = *m_root.pNodeByIdGet(c.sParent);
  Node& newParent = *m_root.pNodeByIdGet(c.sNewParent);
  // The lookups stay outside the lambda, so an expected exception can come only from the move.
  const auto vMove = [&] {
    nodeChildMove(parent, c.sKey, newParent, c.sNewKey != nullptr ? c.sNewKey : c.sKey);
  };
  if (std::string(c.sError) == "duplicate") {
    EXPECT_THROW(vMove(), DuplicateKeyError);
  } else if (std::string(c.sError) == "subtree") {
    EXPECT_THROW(vMove(), MoveIntoSubtreeError);
  } else {
    EXPECT_THROW(vMove(), std::out_of_range);
  }
  EXPECT_EQ(treePicture(m_root, Addresses::Shown), before);
}

// The subtree cases use keys that are free at the target, so a duplicate cannot hide the error
// they expect. In NewKeyTakenAtTheNewParent, b would become a2 below a, where a2 already exists.
const RefusedMoveCase kRefusedMoves[] = {
    {"KeyTakenAtTheNewParent", "a", "a1", "b", nullptr, "duplicate"},
    {"NewKeyTakenAtTheNewParent", "root", "b", "a", "a2", "duplicate"},
    {"NewKeyTakenBesideIt", "a", "a1", "a", "a2", "duplicate"},
    {"IntoItself", "root", "a", "a", nullptr, "subtree"},
    {"IntoItsChild", "root", "a", "a1", nullptr, "subtree"},
    {"IntoADeeperDescendant", "root", "a", "a11", "other", "subtree"},
    {"NoSuchEntry", "a", "c", "b", nullptr, "missing"},
};

INSTANTIATE_TEST_SUITE_P(TreeEdit, RefusedMoveTest, testing::ValuesIn(kRefusedMoves),
                         [](const auto& info) { return info.param.sName; });

// A chain far deeper than a stack allows: the subtree check and the removal do not
// recurse.
TEST(TreeEditDeepTest, DeepChainMovedAndRemoved) {
  Node root;
  Node& holder = root.nodeAdd(Item("holder", "", ""));
  Node* pBottom = &root.nodeAdd(Item("chain", "", ""));
  for (int i = 0; i < 200000; ++i) {
    pBottom = &pBottom->nodeAdd(Item(std::to_string(i), "", ""));
  }
  // The target is the deepest node, 200000 levels below the moved one, so the check has to cover
  // the full chain before it can refuse.
  EXPECT_THROW(nodeChildMove(root, "chain", *pBottom), MoveIntoSubtreeError);
  nodeChildMove(root, "chain", holder);
  // Destroys the chain and leaves pBottom dangling. The picture that follows is taken of two nodes
  // only.
  EXPECT_TRUE(boChildRemove(holder, "chain"));
  EXPECT_EQ(treePicture(root), "(0:0:0:(6:holder6:holder0:0:))");
}

}  // namespace
