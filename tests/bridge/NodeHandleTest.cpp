// The node handle: a new root, both forms of nodeAdd, children(), nodeByIdGet, handles on
// the same record, borrowing handles and use after disposal. Every test ends with no
// GCHandle left allocated. The ownership model shared with the item handle is tested in
// HandleOwnershipTest.
#include "bridge/definition/Node.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "System/Runtime/InteropServices/GCHandle.h"
#include "TextTriples.h"
#include "kal/str/UtfError.h"
#include "support/HostExpect.h"
#include "support/TreePicture.h"

namespace {

using namespace std::string_literals;
using namespace System::literals;
using kal::bridge::definition::Item;
using kal::bridge::definition::Node;
using kal::test::kNullText;
using kal::test::treePicture;
using kal::test::unitsOf;
using System::gcnew;
using System::Ref;
using System::String;
using System::Runtime::InteropServices::GCHandle;

// The keys of a children() dictionary in the order it was filled.
std::vector<std::u16string> keysOf(const Ref<Node::Children>& children) {
  std::vector<std::u16string> keys;
  for (const auto& entry : *children) {
    // Copies the units out of the host string, so the result does not depend on the dictionary
    // staying alive.
    keys.emplace_back(entry.get_Key()->view());
  }
  return keys;
}

Ref<Node> childGet(const Ref<Node::Children>& children, std::u16string_view sKey) {
  return children->get_Item(String::From(sKey));
}

// nodeAdd with an owning item that is disposed right after the call, also when it throws.
Ref<Node> nodeAddThenDispose(Node& parent, const Ref<Item>& item) {
  // Dropping the reference would not free an owning item's record, so both paths dispose it
  // explicitly. The returned child stays valid because it holds a copy.
  try {
    Ref<Node> child = parent.nodeAdd(item);
    item->Dispose();
    return child;
  } catch (...) {
    item->Dispose();
    // Rethrows the same exception, so callers can still test for its exact type.
    throw;
  }
}

class NodeTest : public ::testing::Test {
 protected:
  // Some tests have already disposed the root; a second disposal does nothing, so it is repeated
  // here for all of them. The count is compared after it, when the tree is gone.
  void TearDown() override {
    m_root->Dispose();
    EXPECT_EQ(GCHandle::LiveCount(), m_handlesBefore) << "a GCHandle was left allocated";
  }

  std::string snapshot() { return treePicture(m_root->node()); }
  // The record reached from the root through these keys.
  const kal::definition::Node& recordAt(const std::vector<std::string>& path) {
    // Walks by key, not by identifier, and the keys are UTF-8 bytes. An empty path gives the root,
    // and a missing key makes at() throw, which fails the test. The result is a reference into the
    // tree, so tests can compare its address with a handle's record; it is valid until the root is
    // disposed.
    const kal::definition::Node* pNode = &m_root->node();
    for (const std::string& sKey : path) {
      pNode = &pNode->children().at(sKey);
    }
    return *pNode;
  }

  // Must stay above m_root: members are initialized in declaration order, and the count has to be
  // taken before the first handle is made.
  const std::size_t m_handlesBefore = GCHandle::LiveCount();
  Ref<Node> m_root = gcnew<Node>();
};

TEST_F(NodeTest, NewRootHasAnEmptyItemAndNoChildren) {
  // A node without children gives an empty dictionary, not null, so host code can enumerate the
  // result without a check.
  Ref<Node::Children> children = m_root->children();
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(children->get_Count(), 0);
  Ref<Item> item = m_root->item();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(unitsOf(item->get_Id()), u"");
  EXPECT_EQ(unitsOf(item->get_Name()), u"");
  EXPECT_EQ(unitsOf(item->get_Description()), u"");
}

TEST_F(NodeTest, NodeAddWithANullItemReturnsNullAndAddsNothing) {
  // The typed null selects the item form of nodeAdd. A null item is answered with null, unlike a
  // null text in the other form, which raises.
  EXPECT_EQ(m_root->nodeAdd(Ref<Item>()), nullptr);
  EXPECT_EQ(m_root->children()->get_Count(), 0);
}

// WithParamInterface is used because NodeTest already derives from testing::Test; TestWithParam
// would bring in a second Test base.
class NodeAddNullTextTest : public NodeTest,
                            public ::testing::WithParamInterface<kal::test::TextTriple> {};

TEST_P(NodeAddNullTextTest, IsRejectedAndTheTreeIsUnchanged) {
  // Gives the tree a child, so the snapshot would also show damage to what was there before the
  // rejected call.
  m_root->nodeAdd(u"existing"_hs, u""_hs, u""_hs);
  const std::string before = snapshot();
  EXPECT_THROW_PARAM(m_root->nodeAdd(GetParam().sId, GetParam().sName, GetParam().sDescription),
                     System::ArgumentNullException, kNullText);
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(OneNull, NodeAddNullTextTest,
                         ::testing::ValuesIn(kal::test::oneNullTextTriples()),
                         [](const auto& info) { return info.param.sCase; });

// The two forms of nodeAdd, each given three texts. The item form disposes its owning item
// right after the insertion: the child carries its own copy.
struct NodeAddForm {
  std::string sName;
  std::function<Ref<Node>(Node&, const Ref<String>&, const Ref<String>&, const Ref<String>&)> add;
};
void PrintTo(const NodeAddForm& form, std::ostream* os) {
  *os << form.sName;
}

class NodeAddFormTest : public NodeTest, public ::testing::WithParamInterface<NodeAddForm> {
 protected:
  // The description is fixed here, and the insertion test below expects exactly this text.
  Ref<Node> childAdd(Node& parent, std::u16string_view sId, std::u16string_view sName) {
    return GetParam().add(parent, String::From(sId), String::From(sName), u"description"_hs);
  }
};

TEST_P(NodeAddFormTest, InsertsAChildKeyedByItsIdentifier) {
  Ref<Node> child = childAdd(*m_root, u"ключ 😀", u"name");
  ASSERT_NE(child, nullptr);
  // Equal addresses show that the returned handle borrows the record inside the parent's map and
  // not a copy. The key is the identifier in UTF-8, where 😀 becomes F0 9F 98 80.
  EXPECT_EQ(&child->node(), &recordAt({"ключ \xF0\x9F\x98\x80"}));
  Ref<Item> item = child->item();
  EXPECT_EQ(unitsOf(item->get_Id()), u"ключ 😀");
  EXPECT_EQ(unitsOf(item->get_Name()), u"name");
  EXPECT_EQ(unitsOf(item->get_Description()), u"description");
  // The texts went to the child alone; the parent's own item is still the default one.
  EXPECT_EQ(m_root->node().item(), kal::definition::Item());
}

TEST_P(NodeAddFormTest, InsertsBelowAChildHandle) {
  Ref<Node> child = childAdd(*m_root, u"child", u"");
  Ref<Node> grandchild = childAdd(*child, u"grandchild", u"");
  EXPECT_EQ(&grandchild->node(), &recordAt({"child", "grandchild"}));
}

TEST_P(NodeAddFormTest, DuplicateIdentifierIsRejectedAndTheTreeIsUnchanged) {
  childAdd(*m_root, u"a", u"first");
  const std::string before = snapshot();
  // UtfError derives from std::invalid_argument too, so the type alone would not prove the cause.
  // The quoted identifier in the message ties the error to the duplicate key.
  EXPECT_THROW_MSG(childAdd(*m_root, u"a", u"second"), std::invalid_argument,
                   ::testing::HasSubstr("'a'"));
  // The child named "first" is still there: a duplicate neither replaces nor changes it.
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NodeAddFormTest,
    ::testing::ValuesIn(std::vector<NodeAddForm>{
        {"FromItem",
         [](Node& parent, const Ref<String>& sId, const Ref<String>& sName,
            const Ref<String>& sDescription) {
           // The new item owns its record and nothing else refers to it, so the helper has to
           // dispose it, also when a duplicate identifier makes nodeAdd throw.
           return nodeAddThenDispose(parent, gcnew<Item>(sId, sName, sDescription));
         }},
        {"FromTexts",
         [](Node& parent, const Ref<String>& sId, const Ref<String>& sName,
            const Ref<String>& sDescription) { return parent.nodeAdd(sId, sName, sDescription); }},
    }),
    [](const auto& info) { return info.param.sName; });

TEST_F(NodeTest, ChildKeepsItsOwnCopyOfThePassedItem) {
  Ref<Item> item = gcnew<Item>(u"id"_hs, u"name"_hs, u"description"_hs);
  Ref<Node> child = m_root->nodeAdd(item);
  // Changes the item and then frees it, so a child that shared the record would show the new name
  // or read released memory. The name is read through two separate handles below.
  item->set_Name(u"changed after insertion"_hs);
  item->Dispose();
  EXPECT_EQ(unitsOf(child->item()->get_Name()), u"name");
  EXPECT_EQ(unitsOf(childGet(m_root->children(), u"id")->item()->get_Name()), u"name");
}

TEST_F(NodeTest, InsertingItemsOfTheSameTreeCopiesThem) {
  m_root->node().item() = kal::definition::Item("root", "root name", "root description");
  // The argument borrows the record of the very node that is being added to. The insertion must
  // copy it: the texts are equal afterwards, but the addresses differ and the root keeps its item.
  Ref<Node> child = m_root->nodeAdd(m_root->item());
  EXPECT_EQ(m_root->node().item(), kal::definition::Item("root", "root name", "root description"));
  EXPECT_EQ(child->node().item(), m_root->node().item());
  EXPECT_NE(&child->node().item(), &m_root->node().item());

  Ref<Node> grandchild = child->nodeAdd(u"grandchild"_hs, u"g"_hs, u""_hs);
  // Inserts an item from two levels down directly below the root. The new child takes its key from
  // the item's identifier, and the original stays in its place under "root".
  Ref<Node> copy = m_root->nodeAdd(grandchild->item());
  EXPECT_EQ(&copy->node(), &recordAt({"grandchild"}));
  EXPECT_EQ(copy->node().item(), grandchild->node().item());
  EXPECT_EQ(&grandchild->node(), &recordAt({"root", "grandchild"}));
}

TEST_F(NodeTest, NodeAddWithADisposedItemRaisesAndTheTreeIsUnchanged) {
  Ref<Item> item = gcnew<Item>(u"id"_hs, u""_hs, u""_hs);
  item->Dispose();
  const std::string before = snapshot();
  // A disposed item is an error, while a null one is simply answered with null.
  EXPECT_THROW(m_root->nodeAdd(item), System::ObjectDisposedException);
  EXPECT_EQ(snapshot(), before);
}

// Every handle on one child: from nodeAdd, its item(), children(), nodeByIdGet.
TEST_F(NodeTest, WriteThroughAnyHandleIsSeenThroughEveryOther) {
  Ref<Node> added = m_root->nodeAdd(u"child"_hs, u"name"_hs, u""_hs);
  // Two of the handles come from the same node handle, the others from a dictionary and from a
  // search. They are separate objects, so a write seen by the rest must have gone through the
  // shared record.
  const std::vector<Ref<Item>> items = {
      added->item(),
      added->item(),
      childGet(m_root->children(), u"child")->item(),
      m_root->nodeByIdGet(u"child"_hs)->item(),
  };
  for (std::size_t writer = 0; writer < items.size(); ++writer) {
    // Each writer leaves its own digit, 0 to 3, so a reader that still shows the previous writer's
    // text fails. The last writer is 3, which is the name found in the record at the end.
    const std::u16string sName =
        u"written by handle " + std::u16string(1, static_cast<char16_t>(u'0' + writer));
    items[writer]->set_Name(String::From(sName));
    for (const Ref<Item>& reader : items) {
      EXPECT_EQ(unitsOf(reader->get_Name()), sName) << "writer " << writer;
    }
  }
  EXPECT_NE(items[0], items[1]);
  EXPECT_EQ(recordAt({"child"}).item().sNameGet(), "written by handle 3");
}

TEST_F(NodeTest, ChildKeepsItsKeyAfterItsIdentifierChanges) {
  // The map key is set at insertion; set_Id then changes the record's text and leaves the map as
  // it is.
  m_root->nodeAdd(u"old"_hs, u""_hs, u""_hs)->item()->set_Id(u"new"_hs);
  Ref<Node::Children> children = m_root->children();
  EXPECT_THAT(keysOf(children), ::testing::ElementsAre(u"old"));
  EXPECT_EQ(unitsOf(childGet(children, u"old")->item()->get_Id()), u"new");
  // The old key still holds the place: the identifier "old" cannot be added again.
  EXPECT_THROW(m_root->nodeAdd(u"old"_hs, u""_hs, u""_hs), std::invalid_argument);
  // "new" is accepted although a child already has that identifier, because uniqueness holds for
  // keys and that child's key is "old". The listing then has both keys, with n before o.
  m_root->nodeAdd(u"new"_hs, u"second"_hs, u""_hs);
  EXPECT_THAT(keysOf(m_root->children()), ::testing::ElementsAre(u"new", u"old"));
}

// Inserted out of order; the map's byte-wise order is "B", "a", "ab", "b", "é" (C3 A9).
TEST_F(NodeTest, ChildrenListsDirectChildrenInKeyOrder) {
  for (std::u16string_view sId : {u"b", u"é", u"a", u"B", u"ab"}) {
    // Each child gets a grandchild, so a listing that went below the direct children would have
    // more than five entries.
    m_root->nodeAdd(String::From(sId), u""_hs, u""_hs)->nodeAdd(u"grandchild"_hs, u""_hs, u""_hs);
  }
  Ref<Node::Children> children = m_root->children();
  EXPECT_THAT(keysOf(children), ::testing::ElementsAre(u"B", u"a", u"ab", u"b", u"é"));
  // The host key é leads to the record whose native key is the two bytes C3 A9, so key and record
  // were paired correctly.
  EXPECT_EQ(&childGet(children, u"é")->node(), &recordAt({"\xC3\xA9"}));
  EXPECT_EQ(&childGet(children, u"ab")->node(), &recordAt({"ab"}));

  // A handle taken from the dictionary can list its own children in turn.
  Ref<Node::Children> grandchildren = childGet(children, u"a")->children();
  EXPECT_THAT(keysOf(grandchildren), ::testing::ElementsAre(u"grandchild"));
  EXPECT_EQ(&childGet(grandchildren, u"grandchild")->node(), &recordAt({"a", "grandchild"}));
}

TEST_F(NodeTest, EachChildrenCallGivesNewDictionaryAndHandlesOnTheSameRecords) {
  m_root->nodeAdd(u"a"_hs, u""_hs, u""_hs);
  m_root->nodeAdd(u"b"_hs, u""_hs, u""_hs);
  Ref<Node::Children> first = m_root->children();
  Ref<Node::Children> second = m_root->children();
  EXPECT_NE(first, second);
  for (std::u16string_view sKey : {u"a", u"b"}) {
    // The handles differ between the two dictionaries, yet the records behind them are the same.
    EXPECT_NE(childGet(first, sKey), childGet(second, sKey));
    EXPECT_EQ(&childGet(first, sKey)->node(), &childGet(second, sKey)->node());
  }
  // The host owns the dictionary: changing it leaves the tree alone.
  first->Add(u"c"_hs, m_root);
  EXPECT_EQ(m_root->children()->get_Count(), 2);
}

// A native child keyed by invalid UTF-8, placed through node(): it sorts after the valid
// keys, so the dictionary is partly filled when the conversion fails.
TEST_F(NodeTest, ChildrenRaisesWhenAKeyFailsToConvertAndLeavesNoHandle) {
  m_root->nodeAdd(u"a"_hs, u""_hs, u""_hs);
  m_root->nodeAdd(u"b"_hs, u""_hs, u""_hs);
  // The native insertion takes the bytes as they are, without checking them. FF is above every
  // byte of the other keys, so this child comes last and "a" and "b" are already in the dictionary
  // when the conversion fails at index 0.
  m_root->node().nodeAdd(kal::definition::Item("\xFF", "", ""));
  const std::string before = snapshot();
  EXPECT_THROW_THAT(m_root->children(), kal::str::UtfError, EXPECT_EQ(e.indexGet(), 0u));
  // Checked here as well as in TearDown, to tie the count to the failed call while the tree still
  // exists.
  EXPECT_EQ(GCHandle::LiveCount(), m_handlesBefore);
  EXPECT_EQ(snapshot(), before);
}

// The tree of the search cases. The child under key "b" has identifier "x", like the
// grandchild under "a": breadth-first finds "b" although "a"'s subtree comes first.
class NodeByIdGetTest : public NodeTest {
 protected:
  // The result is root with children a, b and c; a has x below it, and b, whose identifier is now
  // x, has b1 with deepest below it. Keys and identifiers agree except at the root, which has no
  // key, and at b.
  NodeByIdGetTest() {
    m_root->item()->set_Id(u"root"_hs);
    m_root->nodeAdd(u"a"_hs, u""_hs, u""_hs)->nodeAdd(u"x"_hs, u"under a"_hs, u""_hs);
    Ref<Node> b = m_root->nodeAdd(u"b"_hs, u""_hs, u""_hs);
    b->item()->set_Id(u"x"_hs);
    b->nodeAdd(u"b1"_hs, u""_hs, u""_hs)->nodeAdd(u"deepest"_hs, u""_hs, u""_hs);
    m_root->nodeAdd(u"c"_hs, u""_hs, u""_hs);
  }

  // The record found, or null.
  const kal::definition::Node* pFound(Node& from, const Ref<String>& sId) {
    // The handle goes away on return, but the pointer stays good: the record belongs to the tree,
    // which lives until the root is disposed.
    Ref<Node> found = from.nodeByIdGet(sId);
    return found != nullptr ? &found->node() : nullptr;
  }
};

TEST_F(NodeByIdGetTest, NullOrNoMatchGivesNull) {
  EXPECT_EQ(m_root->nodeByIdGet(nullptr), nullptr);
  EXPECT_EQ(m_root->nodeByIdGet(u"nothing"_hs), nullptr);
  // An empty identifier is searched for like any other. It finds nothing here because the
  // constructor named the root; a new root has an empty identifier and would match.
  EXPECT_EQ(m_root->nodeByIdGet(u""_hs), nullptr);
}

TEST_F(NodeByIdGetTest, FindsTheNodeItselfFirst) {
  Ref<Node> found = m_root->nodeByIdGet(u"root"_hs);
  ASSERT_NE(found, nullptr);
  // Even for the starting node the search makes a new handle on the same record instead of
  // returning the one it was called on.
  EXPECT_NE(found, m_root);
  EXPECT_EQ(&found->node(), &m_root->node());
}

TEST_F(NodeByIdGetTest, SearchesBreadthFirstByCurrentIdentifier) {
  // The visiting order is root, a, b, c, then x below a. The child under key "b" matches x before
  // the next level is reached, whereas a depth-first search would have returned the node under
  // "a".
  EXPECT_EQ(pFound(*m_root, u"x"_hs), &recordAt({"b"}));
  EXPECT_EQ(pFound(*m_root, u"b"_hs), nullptr) << "a key is not an identifier";
  EXPECT_EQ(pFound(*m_root, u"c"_hs), &recordAt({"c"}));
}

TEST_F(NodeByIdGetTest, FindsAMatchDeepInTheTree) {
  // Three levels down, so the search must go on through nodes that do not match.
  EXPECT_EQ(pFound(*m_root, u"deepest"_hs), &recordAt({"b", "b1", "deepest"}));
}

TEST_F(NodeByIdGetTest, SearchesOnlyBelowTheHandlesNode) {
  // Starting at a, the search finds the x below it and not the one under "b". Its sibling c and
  // its parent root are out of reach.
  Ref<Node> a = childGet(m_root->children(), u"a");
  EXPECT_EQ(pFound(*a, u"x"_hs), &recordAt({"a", "x"}));
  EXPECT_EQ(pFound(*a, u"c"_hs), nullptr);
  EXPECT_EQ(pFound(*a, u"root"_hs), nullptr);
}

TEST_F(NodeByIdGetTest, IllFormedIdentifierRaisesTheConvertersError) {
  // DC00 is a low surrogate with no high one before it. Such a text raises an error and is not
  // treated as an identifier without a match.
  EXPECT_THROW(m_root->nodeByIdGet(String::From(u"x"s + char16_t(0xDC00))), kal::str::UtfError);
}

TEST_F(NodeTest, DisposingBorrowingHandlesLeavesTheTreeAndTheHandlesUsable) {
  // Collects borrowing handles by four routes: nodeAdd, children(), nodeByIdGet and item(). Their
  // disposal must leave the records alone, as the root owns them.
  Ref<Node> added = m_root->nodeAdd(u"child"_hs, u"name"_hs, u""_hs);
  added->nodeAdd(u"grandchild"_hs, u""_hs, u""_hs);
  Ref<Node> listed = childGet(m_root->children(), u"child");
  Ref<Node> found = m_root->nodeByIdGet(u"grandchild"_hs);
  Ref<Item> item = added->item();
  const std::string before = snapshot();

  added->Dispose();
  listed->Dispose();
  found->Dispose();
  item->Dispose();

  EXPECT_EQ(snapshot(), before);
  EXPECT_THAT(keysOf(m_root->children()), ::testing::ElementsAre(u"child"));
  EXPECT_EQ(unitsOf(item->get_Name()), u"name");
  EXPECT_EQ(unitsOf(listed->item()->get_Name()), u"name");
  EXPECT_EQ(&found->node(), &recordAt({"child", "grandchild"}));
  // Insertion through a disposed borrowing handle still works too. This comes after the snapshot
  // comparison because it changes the tree.
  EXPECT_NE(added->nodeAdd(u"second"_hs, u""_hs, u""_hs), nullptr);
}

// Under the sanitizers a second release of any record of the tree would be caught.
TEST_F(NodeTest, DisposingTheRootTwiceDestroysTheTreeOnce) {
  m_root->nodeAdd(u"a"_hs, u""_hs, u""_hs)->nodeAdd(u"b"_hs, u""_hs, u""_hs);
  // The dictionary and its handles are dropped at once; they borrow their records, so this frees
  // nothing of the tree before the root's disposal does. TearDown adds a third disposal.
  m_root->children();
  m_root->Dispose();
  EXPECT_NO_THROW(m_root->Dispose());
}

struct DisposedUse {
  std::string sName;
  std::function<void(Node&)> use;
};
void PrintTo(const DisposedUse& disposedUse, std::ostream* os) {
  *os << disposedUse.sName;
}

class NodeDisposedTest : public NodeTest, public ::testing::WithParamInterface<DisposedUse> {};

// The released tree is not touched: the root's pointer is null, so touching it would crash.
// Arguments are not looked at first: a null one does not change the answer.
TEST_P(NodeDisposedTest, UseOfADisposedRootRaisesObjectDisposed) {
  // The child makes the released tree more than a single record. It also means that the search for
  // "a" in NodeByIdGet would have found something had the root still been alive.
  m_root->nodeAdd(u"a"_hs, u""_hs, u""_hs);
  m_root->Dispose();
  EXPECT_THROW_MSG(
      GetParam().use(*m_root), System::ObjectDisposedException,
      "Cannot access a disposed object.\r\nObject name: 'kal.bridge.definition.Node'.");
}

// Three cases have a null argument with a different answer on a live root: NodeAddNullItem and
// NodeByIdGetNull give null, and NodeAddNullText raises ArgumentNullException. NodeAddItem goes
// through the helper because its new item owns a record that must be freed when the call throws.
INSTANTIATE_TEST_SUITE_P(
    Members, NodeDisposedTest,
    ::testing::ValuesIn(std::vector<DisposedUse>{
        {"RecordGet", [](Node& node) { node.node(); }},
        {"ItemGet", [](Node& node) { node.item(); }},
        {"NodeAddItem",
         [](Node& node) { nodeAddThenDispose(node, gcnew<Item>(u"b"_hs, u""_hs, u""_hs)); }},
        {"NodeAddNullItem", [](Node& node) { node.nodeAdd(Ref<Item>()); }},
        {"NodeAddTexts", [](Node& node) { node.nodeAdd(u"b"_hs, u""_hs, u""_hs); }},
        {"NodeAddNullText", [](Node& node) { node.nodeAdd(u"b"_hs, nullptr, u""_hs); }},
        {"NodeByIdGet", [](Node& node) { node.nodeByIdGet(u"a"_hs); }},
        {"NodeByIdGetNull", [](Node& node) { node.nodeByIdGet(nullptr); }},
        {"Children", [](Node& node) { node.children(); }},
    }),
    [](const auto& info) { return info.param.sName; });

}  // namespace
