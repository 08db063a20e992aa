// Navigation and whole trees through the C interface: every node's parent and key, right
// after each kind of change that keeps the parent table and after a load that leaves it
// behind; removal of a node itself; children one at a time; deep copies and comparisons,
// for trees deeper than a stack allows too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "definition/Node.h"
#include "definition/TreeWalk.h"
#include "support/TreePicture.h"

namespace {

using kal::definition::TreeWalk;
using kal::test::childAdd;
using kal::test::length;
using kal::test::Tree;
using kal::test::units;

// Starts at -1, so an answer of 0 or 1 must have been written by the call. A failed status is
// recorded as a test failure but does not stop the caller, which then gets whatever the call left
// here.
int32_t removed(const Tree& tree, const kal_node* node) {
  int32_t boRemoved = -1;
  EXPECT_EQ(kal_tree_node_removed(tree.get(), node, 0, &boRemoved), KAL_STATUS_OK);
  return boRemoved;
}

// Reads a handle as the address of the core's own record, so the tests can compare the interface's
// answers with the tree behind it. The reference is good only while that record lives.
const kal::definition::Node& recordOf(const kal_node* node) {
  return *reinterpret_cast<const kal::definition::Node*>(node);
}

// Asks twice: once with no buffer to learn the size, then with a string of that size. An empty key
// already succeeds on the first call. Not for a root, whose size of -1 would turn into a huge
// string length in the cast.
std::u16string keyOf(const Tree& tree, kal_node* node) {
  int32_t size = 0;
  const kal_status status = kal_node_key(tree.get(), node, nullptr, 0, &size);
  EXPECT_EQ(status, size == 0 ? KAL_STATUS_OK : KAL_STATUS_BUFFER_TOO_SMALL);
  std::u16string sKey(static_cast<std::size_t>(size), u'\0');
  EXPECT_EQ(kal_node_key(tree.get(), node, reinterpret_cast<uint16_t*>(sKey.data()), size, &size),
            KAL_STATUS_OK);
  return sKey;
}

// Every node's parent and key through the interface are those a walk of the records sees.
void vParentsCheck(const Tree& tree) {
  // The walk follows the records themselves, so it serves as the independent answer that the
  // interface's parents and keys are held against. A change that updates the tree but not the
  // table shows up here as a mismatch.
  for (TreeWalk walk(recordOf(tree.root())); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event != TreeWalk::Event::kEnter) {
      continue;
    }
    auto* node = reinterpret_cast<kal_node*>(const_cast<kal::definition::Node*>(step.m_pNode));
    // The value 1 is neither null nor a node's address, so a call that reports success without
    // writing the parent fails the comparison even where the expected parent is null.
    kal_node* parent = reinterpret_cast<kal_node*>(1);
    ASSERT_EQ(kal_node_parent(tree.get(), node, &parent), KAL_STATUS_OK);
    EXPECT_EQ(reinterpret_cast<const kal::definition::Node*>(parent), walk.pParentGet());
    // A root has no key, which the interface reports as size -1 with an OK status. That is
    // distinct from an empty key, whose size is 0.
    if (step.m_depth == 0) {
      int32_t size = 0;
      EXPECT_EQ(kal_node_key(tree.get(), node, nullptr, 0, &size), KAL_STATUS_OK);
      EXPECT_EQ(size, -1);
    } else {
      const std::string& sKey = *step.m_pKey;
      // Widens byte by byte, which gives the right UTF-16 only for ASCII. The keys used in these
      // tests are ASCII; others would need a real conversion here.
      EXPECT_EQ(keyOf(tree, node), std::u16string(sKey.begin(), sKey.end()));
    }
  }
}

// root ── a ── a1 ── a11
//      │    └─ a2
//      └─ b
class NativeNavigationTest : public ::testing::Test {
 protected:
  NativeNavigationTest()
      : m_a(childAdd(m_tree, m_tree.root(), u"a", u"A")),
        m_a1(childAdd(m_tree, m_a, u"a1")),
        m_a11(childAdd(m_tree, m_a1, u"a11")),
        m_a2(childAdd(m_tree, m_a, u"a2")),
        m_b(childAdd(m_tree, m_tree.root(), u"b")) {}

  // Must stay the first member: members are initialised in the order of declaration, and each node
  // below is added to this tree. For the same reason m_a comes before m_a1, and m_a1 before m_a11.
  Tree m_tree;
  kal_node* m_a;
  kal_node* m_a1;
  kal_node* m_a11;
  kal_node* m_a2;
  kal_node* m_b;
};

// Each change is made once the table is built, so that it has to keep the table right.
TEST_F(NativeNavigationTest, ParentsAndKeysStayRightThroughEveryKindOfChange) {
  // Asking for parents is what gets the table built, so this check has to come before the first
  // change. Without it the first change would be made with no table to keep right.
  vParentsCheck(m_tree);
  kal_node* child = nullptr;
  ASSERT_EQ(kal_node_add_item(m_tree.get(), m_b, m_tree.get(), kal_node_item(m_a), &child),
            KAL_STATUS_OK);
  vParentsCheck(m_tree);
  // The key k differs from the identifier b that the item brings along, so a lookup that answered
  // with the identifier in place of the key would be caught.
  ASSERT_EQ(kal_node_child_add(m_tree.get(), m_a11, units(u"k"), 1, m_tree.get(),
                               kal_node_item(m_b), &child),
            KAL_STATUS_OK);
  vParentsCheck(m_tree);
  // Moves a1 with all below it: a1 gets a new parent and a new key, while a11 and k keep theirs.
  // The table has to change for the top of the moved part and stay the same for the rest.
  ASSERT_EQ(kal_node_child_move(m_tree.get(), m_a, units(u"a1"), 2, m_b, units(u"renamed"), 7),
            KAL_STATUS_OK);
  vParentsCheck(m_tree);
  ASSERT_EQ(kal_item_text_set(m_tree.get(), kal_node_item(m_b), KAL_FIELD_ID, units(u"z"), 1),
            KAL_STATUS_OK);
  vParentsCheck(m_tree);
  int32_t boRemoved = 0;
  // Takes out three nodes in one call, since a11 and k hang below the node now keyed renamed. From
  // here on m_a1 and m_a11 are no longer in the tree.
  ASSERT_EQ(kal_node_child_remove(m_tree.get(), m_b, units(u"renamed"), 7, &boRemoved),
            KAL_STATUS_OK);
  vParentsCheck(m_tree);
  // A refused change leaves the table right too.
  EXPECT_EQ(kal_node_child_add(m_tree.get(), m_a, units(u"a2"), 2, m_tree.get(), kal_node_item(m_b),
                               &child),
            KAL_STATUS_DUPLICATE_KEY);
  vParentsCheck(m_tree);

  // A load merges new nodes in, which the table learns by being built anew.
  const std::string document =
      "<definition><node id=\"a\"><node id=\"new\"/></node><node id=\"c\"/></definition>";
  kal_reader* reader = nullptr;
  // The root already has a child a, and the load must still succeed: a key that the target holds
  // is merged into, unlike a key given twice within the document, which is refused.
  ASSERT_EQ(kal_reader_create(m_tree.get(), m_tree.root(), nullptr, &reader), KAL_STATUS_OK);
  int32_t boMore = 0;
  ASSERT_EQ(kal_reader_feed(reader, reinterpret_cast<const uint8_t*>(document.data()),
                            static_cast<int32_t>(document.size()), &boMore),
            KAL_STATUS_OK);
  kal_read_result result{};
  // The returned status only says that the call itself worked. Whether the document was accepted
  // stands in result.status, so both are checked.
  ASSERT_EQ(kal_reader_finish(reader, &result), KAL_STATUS_OK);
  ASSERT_EQ(result.status, 0);
  kal_reader_destroy(reader);
  vParentsCheck(m_tree);
}

TEST_F(NativeNavigationTest, RemoveTakesTheNodeItselfOutButNeverTheRoot) {
  int32_t boRemoved = -1;
  ASSERT_EQ(kal_node_remove(m_tree.get(), m_a1, &boRemoved), KAL_STATUS_OK);
  EXPECT_EQ(boRemoved, 1);
  // Each text is written as its length, a colon and the text, with nothing between: 1:a1:a1:A0: is
  // key a, identifier a, name A and an empty description. The root shows three empty texts and no
  // key.
  EXPECT_EQ(kal::test::treePicture(recordOf(m_tree.root())),
            "(0:0:0:(1:a1:a1:A0:(2:a22:a20:0:))(1:b1:b0:0:))");
  // The handles of removed nodes can still be asked about. a11 counts as removed because its
  // parent went, though it was never named in a call; its former neighbour a2 does not.
  EXPECT_EQ(removed(m_tree, m_a1), 1);
  EXPECT_EQ(removed(m_tree, m_a11), 1);
  EXPECT_EQ(removed(m_tree, m_a2), 0);
  vParentsCheck(m_tree);
  // Once more with the table built: the removal keeps it.
  ASSERT_EQ(kal_node_remove(m_tree.get(), m_b, &boRemoved), KAL_STATUS_OK);
  EXPECT_EQ(boRemoved, 1);
  vParentsCheck(m_tree);

  // Removing the root is not an error: the status is OK and boRemoved is 0. The picture taken
  // before shows that nothing below the root went either.
  const std::string sBefore = kal::test::treePicture(recordOf(m_tree.root()));
  ASSERT_EQ(kal_node_remove(m_tree.get(), m_tree.root(), &boRemoved), KAL_STATUS_OK);
  EXPECT_EQ(boRemoved, 0);
  EXPECT_EQ(kal::test::treePicture(recordOf(m_tree.root())), sBefore);
  // Counts removals, not nodes: a1 went together with a11 as one, b is the second, and the attempt
  // on the root adds nothing.
  EXPECT_EQ(kal_tree_removal_count(m_tree.get()), 2);
}

// Enough nodes for the table to grow and for removals to close gaps in its probe runs.
TEST(NativeParentTableTest, StaysRightThroughManyAddsAndRemovals) {
  Tree tree;
  std::vector<kal_node*> nodes;
  for (int i = 0; i < 3000; ++i) {
    // The first 100 nodes go under the root and the other 2900 under those, 29 to each parent. So
    // every node from index 100 on is a leaf.
    kal_node* parent = i < 100 ? tree.root() : nodes[static_cast<std::size_t>(i % 100)];
    // The last digit of i and i / 10 times an x make each key unique: 123 gives n3 followed by
    // twelve x. No add can therefore fail on a duplicate key.
    std::u16string sKey(u"n");
    sKey += static_cast<char16_t>(u'0' + i % 10);
    sKey.append(static_cast<std::size_t>(i / 10), u'x');
    nodes.push_back(childAdd(tree, parent, sKey));
  }
  vParentsCheck(tree);
  int32_t boRemoved = 0;
  // Starting at 100 spares the parents, so each removal takes exactly one node and no later handle
  // in the list has already gone with an earlier one. That makes 967 removals.
  for (std::size_t i = 100; i < nodes.size(); i += 3) {  // leaves, a third of them
    ASSERT_EQ(kal_node_remove(tree.get(), nodes[i], &boRemoved), KAL_STATUS_OK);
    ASSERT_EQ(boRemoved, 1);
  }
  vParentsCheck(tree);
  for (int i = 0; i < 500; ++i) {
    std::u16string sKey(u"again");
    sKey.append(static_cast<std::size_t>(i), u'y');
    // The first seven nodes were never removed, so they can take new children. Adding after the
    // removals checks that the table still finds and places entries where others have gone.
    childAdd(tree, nodes[static_cast<std::size_t>(i % 7)], sKey);
  }
  vParentsCheck(tree);
}

TEST_F(NativeNavigationTest, ChildrenOneAtATime) {
  int32_t count = -1;
  ASSERT_EQ(kal_node_child_count(m_tree.get(), m_a, &count), KAL_STATUS_OK);
  EXPECT_EQ(count, 2);
  kal_node* child = nullptr;
  ASSERT_EQ(kal_node_child_get(m_tree.get(), m_a, units(u"a2"), 2, &child), KAL_STATUS_OK);
  EXPECT_EQ(child, m_a2);
  // Only direct children are found. A missing key gives OK and null, and since child still held a2
  // from the call before, the null must have been written.
  ASSERT_EQ(kal_node_child_get(m_tree.get(), m_a, units(u"a11"), 3, &child),
            KAL_STATUS_OK);  // a grandchild
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(kal_node_child_get(m_tree.get(), m_a, nullptr, -1, &child), KAL_STATUS_NULL_TEXT);

  std::vector<kal_node*> children(2, nullptr);
  // One slot for two children: the needed count is reported and nothing is stored, not even the
  // first child that would have fitted.
  EXPECT_EQ(kal_node_children_list(m_tree.get(), m_a, children.data(), 1, &count),
            KAL_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(children[0], nullptr);
  ASSERT_EQ(kal_node_children_list(m_tree.get(), m_a, children.data(), 2, &count), KAL_STATUS_OK);
  EXPECT_EQ(children, (std::vector<kal_node*>{m_a1, m_a2}));
  // With no children nothing has to be stored, so a null buffer of capacity 0 is enough and the
  // call succeeds at once.
  ASSERT_EQ(kal_node_children_list(m_tree.get(), m_b, nullptr, 0, &count), KAL_STATUS_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(NativeNavigationTest, CloneIsAnEqualTreeOfItsOwn) {
  kal_tree* copy = nullptr;
  // Taken after the fixture's tree was filled, so the difference shows the clone alone. It grows
  // by one although four nodes are copied: a, a1, a11 and a2.
  const long long before = kal_records_live_count();
  ASSERT_EQ(kal_node_clone(m_tree.get(), m_a, &copy), KAL_STATUS_OK);
  EXPECT_EQ(kal_records_live_count(), before + 1);
  kal_node* copyRoot = kal_tree_root(copy);
  EXPECT_EQ(kal::test::treePicture(recordOf(copyRoot)), kal::test::treePicture(recordOf(m_a)));
  int32_t boEqual = 0;
  // The original a has a key under its parent while the copy's root has none, and they still
  // compare equal. The keys of the two starting nodes do not count, only what they hold and what
  // lies below.
  ASSERT_EQ(kal_node_equal(m_tree.get(), m_a, copy, copyRoot, &boEqual), KAL_STATUS_OK);
  EXPECT_EQ(boEqual, 1);
  // Its own records: a change to the copy leaves the original as it was.
  ASSERT_EQ(kal_item_text_set(copy, kal_node_item(copyRoot), KAL_FIELD_NAME, units(u"x"), 1),
            KAL_STATUS_OK);
  ASSERT_EQ(kal_node_equal(m_tree.get(), m_a, copy, copyRoot, &boEqual), KAL_STATUS_OK);
  EXPECT_EQ(boEqual, 0);
  // The caller owns the cloned tree and has to destroy it. Its root handle goes with it, while the
  // original stays usable.
  kal_tree_destroy(copy);
  EXPECT_EQ(kal_records_live_count(), before);
}

struct EqualCase {
  // Becomes part of the test's name, so it must be unique among the cases and made of letters,
  // digits or underscores.
  const char* m_name;
  const char16_t* m_key;  // the key of the child of b that is added, or changed
  const char16_t* m_id;
  kal_field m_field;  // which text of b's child differs, when m_text is given
  const char16_t* m_text;
  bool m_boEqual;
};

class NativeEqualTest : public ::testing::TestWithParam<EqualCase> {};

// Two trees alike, `root ── b ── c`, and then one difference in the second.
TEST_P(NativeEqualTest, ComparesShapeKeysAndEveryText) {
  const EqualCase& test = GetParam();
  Tree first;
  Tree second;
  childAdd(first, childAdd(first, first.root(), u"b"), u"c", u"C", u"see");
  kal_node* b = childAdd(second, second.root(), u"b");
  kal_item* item = nullptr;
  ASSERT_EQ(
      kal_item_create(units(test.m_id), length(test.m_id), units(u"C"), 1, units(u"see"), 3, &item),
      KAL_STATUS_OK);
  kal_node* c = nullptr;
  ASSERT_EQ(
      kal_node_child_add(second.get(), b, units(test.m_key), length(test.m_key), nullptr, item, &c),
      KAL_STATUS_OK);
  // The caller still owns the item after the add and destroys it here. The node keeps texts of its
  // own, which the rewriting below relies on.
  kal_item_destroy(item);
  if (test.m_text != nullptr) {
    ASSERT_EQ(kal_item_text_set(second.get(), kal_node_item(c), test.m_field, units(test.m_text),
                                length(test.m_text)),
              KAL_STATUS_OK);
  }
  int32_t boEqual = -1;
  ASSERT_EQ(kal_node_equal(first.get(), first.root(), second.get(), second.root(), &boEqual),
            KAL_STATUS_OK);
  EXPECT_EQ(boEqual, test.m_boEqual ? 1 : 0);
  // Asked again with the sides swapped, because the answer must not depend on which tree comes
  // first.
  ASSERT_EQ(kal_node_equal(second.get(), second.root(), first.get(), first.root(), &boEqual),
            KAL_STATUS_OK);
  EXPECT_EQ(boEqual, test.m_boEqual ? 1 : 0);
}

// The differences are kept small: C against c differs only in case, and seen begins with the whole
// of see. Writing C over C must still be equal, so it is the texts that count and not whether they
// were written.
INSTANTIATE_TEST_SUITE_P(
    Cases, NativeEqualTest,
    ::testing::ValuesIn(std::vector<EqualCase>{
        {"Alike", u"c", u"c", KAL_FIELD_ID, nullptr, true},
        {"OtherKeySameIdentifier", u"d", u"c", KAL_FIELD_ID, nullptr, false},
        {"OtherIdentifier", u"c", u"x", KAL_FIELD_ID, nullptr, false},
        {"OtherName", u"c", u"c", KAL_FIELD_NAME, u"c", false},
        {"OtherDescription", u"c", u"c", KAL_FIELD_DESCRIPTION, u"seen", false},
        {"SameTextWrittenAgain", u"c", u"c", KAL_FIELD_NAME, u"C", true},
    }),
    [](const ::testing::TestParamInfo<EqualCase>& info) { return info.param.m_name; });

TEST(NativeEqualShapeTest, AnExtraChildOrAnotherDepthIsADifference) {
  Tree first;
  Tree second;
  childAdd(first, childAdd(first, first.root(), u"b"), u"c");
  kal_node* b = childAdd(second, second.root(), u"b");
  // Both trees now hold b and c once each, with the same number of nodes. Comparing only counts,
  // or the sequence of keys without their depth, would call them equal.
  childAdd(second, second.root(), u"c");  // c one level higher
  int32_t boEqual = -1;
  ASSERT_EQ(kal_node_equal(first.get(), first.root(), second.get(), second.root(), &boEqual),
            KAL_STATUS_OK);
  EXPECT_EQ(boEqual, 0);
  childAdd(second, b, u"c");
  ASSERT_EQ(kal_node_equal(first.get(), first.root(), second.get(), second.root(), &boEqual),
            KAL_STATUS_OK);
  EXPECT_EQ(boEqual, 0);  // now an extra child
}

TEST(NativeDeepTreeTest, CloneAndCompareATreeDeeperThanAStackAllows) {
  Tree tree;
  kal_node* node = tree.root();
  // Every level uses the same key, which is allowed as each parent has only one child. At 200000
  // levels, code that called itself once per level would run out of stack.
  for (int level = 0; level < 200000; ++level) {
    node = childAdd(tree, node, u"n");
  }
  kal_tree* copy = nullptr;
  ASSERT_EQ(kal_node_clone(tree.get(), tree.root(), &copy), KAL_STATUS_OK);
  int32_t boEqual = 0;
  ASSERT_EQ(kal_node_equal(tree.get(), tree.root(), copy, kal_tree_root(copy), &boEqual),
            KAL_STATUS_OK);
  EXPECT_EQ(boEqual, 1);
  // Destroying so deep a tree has to work without recursion too, as does finding the parent of the
  // deepest node afterwards, which still belongs to the original tree.
  kal_tree_destroy(copy);
  kal_node* parent = nullptr;
  ASSERT_EQ(kal_node_parent(tree.get(), node, &parent), KAL_STATUS_OK);
  EXPECT_NE(parent, nullptr);
}

}  // namespace
