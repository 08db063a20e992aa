/*
 * Covers what a node offers besides insertion errors and searching: its writable item, the child
 * test, the order of its children, and the traversal that hands key and child to a functor.
 * Expected orders come from tables or from reading the children map directly, and are compared
 * with what the functor saw. A recording functor counts its own live copies, which shows how the
 * traversal treats a functor passed to it, including one that throws. The last tests check that
 * keys, places and addresses hold while the tree changes around them.
 */
#include "definition/Node.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/AllocationControl.h"

namespace {

using kal::definition::Item;
using kal::definition::Node;
using Entry = std::pair<const std::string&, const Node&>;

// Copies the keys out in the order the functor receives them, so a comparison with a list checks
// order as well as content.
std::vector<std::string> keysVisited(Node& node) {
  std::vector<std::string> keys;
  node.vChildrenTraverse([&](Entry entry) { keys.push_back(entry.first); });
  return keys;
}

TEST(NodeTest, DefaultNodeHasEmptyTextsAndNoChildren) {
  Node node;
  EXPECT_EQ(node.item().sIdGet(), "");
  EXPECT_EQ(node.item().sNameGet(), "");
  EXPECT_EQ(node.item().sDescriptionGet(), "");
  EXPECT_FALSE(node.boHasChildren());
  EXPECT_THAT(keysVisited(node), testing::IsEmpty());
}

TEST(NodeTest, ItemIsTheSameWritableRecordOnEveryCall) {
  Node node;
  // The reference is held across the later calls: the write goes through it and is read back
  // through a fresh call to item().
  Item& item = node.item();
  item.vNameSet("name");
  EXPECT_EQ(&node.item(), &item);
  EXPECT_EQ(node.item().sNameGet(), "name");
}

TEST(NodeTest, HasChildrenCountsDirectChildrenOnly) {
  Node root;
  Node& child = root.nodeAdd(Item("child", "", ""));
  EXPECT_TRUE(root.boHasChildren());
  EXPECT_FALSE(child.boHasChildren());
  child.nodeAdd(Item("grandchild", "", ""));
  EXPECT_TRUE(child.boHasChildren());
}

// Keys listed in the order the traversal must visit them; the test inserts them in reverse.
struct KeyOrderCase {
  const char* sName;
  std::vector<std::string> keys;
};

void PrintTo(const KeyOrderCase& value, std::ostream* pOut) {
  *pOut << value.sName;
}

// Each list is both the input and the expected result. In the NUL row "a" is a prefix and comes
// first, then "a\0" and its extension "a\0z", then "a\x01", because 0x00 is less than 0x01. In the
// unsigned row, comparing bytes as signed values would put 0x80, then -128, ahead of 0x7F.
const KeyOrderCase kKeyOrders[] = {
    {"CapitalsSmallsPrefixesThenTwoByteKey", {"B", "a", "ab", "b", "\xC3\xA9"}},
    {"EmptyKeyFirst", {"", "\x01", "A"}},
    {"ProperPrefixFirst", {"a", "aa", "aaa", "ab"}},
    {"NulIsTheSmallestByte", {"a", std::string("a\0", 2), std::string("a\0z", 3), "a\x01"}},
    {"BytesCompareUnsigned", {"\x7F", "\x80", "\xC0", "\xFF"}},
    {"Utf8InCodePointOrder",
     {"\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80"}},
};

class NodeKeyOrderTest : public testing::TestWithParam<KeyOrderCase> {};

TEST_P(NodeKeyOrderTest, TraversalVisitsKeysInByteOrder) {
  Node root;
  // Inserting backwards means that a container which merely kept insertion order would fail.
  for (auto key = GetParam().keys.rbegin(); key != GetParam().keys.rend(); ++key) {
    root.nodeAdd(Item(*key, "", ""));
  }
  EXPECT_EQ(keysVisited(root), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Keys, NodeKeyOrderTest, testing::ValuesIn(kKeyOrders),
                         [](const auto& info) { return std::string(info.param.sName); });

TEST(NodeTest, ChildrenMapIsSearchedByViewWithoutACopy) {
  Node root;
  const std::string sKey(64, 'k');
  Node& child = root.nodeAdd(Item(sKey, "", ""));
  const auto& children = root.children();
  const std::string_view sView = sKey;
  // Declared outside so that the counted lambda holds nothing but the lookup. With a 64-character
  // key, turning the view into a string first would allocate and show up in the count.
  Node::Children::const_iterator found;
  EXPECT_EQ(kal::test::allocationsCount([&] { found = children.find(sView); }), 0u);
  EXPECT_EQ(&found->second, &child);
}

TEST(NodeTest, TraversalBindsTheStoredKeysAndChildrenVisitingDirectChildrenOnly) {
  Node root;
  for (const char* sKey : {"c", "a", "b"}) {
    root.nodeAdd(Item(sKey, "", "")).nodeAdd(Item("grandchild", "", ""));
  }
  // Addresses are compared, not texts: Entry holds references, so a key or child copied on the way
  // to the functor would have a different address from the one in the map.
  std::vector<std::pair<const std::string*, const Node*>> expected;
  for (const auto& [key, child] : root.children()) {
    expected.emplace_back(&key, &child);
  }
  std::vector<std::pair<const std::string*, const Node*>> visited;
  root.vChildrenTraverse([&](Entry entry) { visited.emplace_back(&entry.first, &entry.second); });
  EXPECT_EQ(visited, expected);
}

// Counts its live copies and its own calls; calls are reported through `pVisited` only.
class VisitRecorder {
 public:
  // throwAtVisit counts from 1. Zero disables the throw, because the list already holds at least
  // one key when its size is compared.
  VisitRecorder(int& live, std::vector<std::string>& visited, std::size_t throwAtVisit)
      : m_pLive(&live), m_pVisited(&visited), m_throwAtVisit(throwAtVisit) {
    ++*m_pLive;
  }
  // Declaring this constructor suppresses the implicit move constructor, so a move also lands here
  // and is counted. The call count is copied along with the pointers, after which each copy counts
  // for itself.
  VisitRecorder(const VisitRecorder& other)
      : m_pLive(other.m_pLive),
        m_pVisited(other.m_pVisited),
        m_throwAtVisit(other.m_throwAtVisit),
        m_calls(other.m_calls) {
    ++*m_pLive;
  }
  VisitRecorder& operator=(const VisitRecorder&) = delete;
  ~VisitRecorder() { --*m_pLive; }

  void operator()(Entry entry) {
    ++m_calls;
    // The key is recorded before the throw, so the visit that fails is in the list too. The size
    // compared is that of the shared list, which makes the limit independent of how often the
    // functor was copied, but requires the list to start empty.
    m_pVisited->push_back(entry.first);
    if (m_pVisited->size() == m_throwAtVisit) {
      throw std::runtime_error("visit " + entry.first);
    }
  }

  int callsGet() const { return m_calls; }

 private:
  // Copies share the counter and the list through these pointers, and both must outlive the last
  // copy because the destructor still writes to the counter.
  int* m_pLive;
  std::vector<std::string>* m_pVisited;
  std::size_t m_throwAtVisit;
  int m_calls = 0;
};

class NodeTraverseTest : public testing::Test {
 protected:
  NodeTraverseTest() {
    for (const char* sKey : {"a", "b", "c"}) {
      m_root.nodeAdd(Item(sKey, "", ""));
    }
    m_entriesBefore = entries();
  }

  // Keys are taken as text and children as addresses, so comparing two results reveals a changed
  // key, a replaced child or a different order.
  std::vector<std::pair<std::string, const Node*>> entries() {
    std::vector<std::pair<std::string, const Node*>> result;
    for (const auto& [key, child] : m_root.children()) {
      result.emplace_back(key, &child);
    }
    return result;
  }

  Node m_root;
  std::vector<std::pair<std::string, const Node*>> m_entriesBefore;
  int m_live = 0;
  std::vector<std::string> m_visited;
};

TEST_F(NodeTraverseTest, CallerFunctorIsCopiedAndLeftUntouched) {
  {
    // The inner scope keeps the recorder alive during the checks: the one live instance expected
    // after the traversal is the recorder itself. Its own count stays 0 while the shared list
    // fills, since the calls went to a copy.
    VisitRecorder recorder(m_live, m_visited, 0);
    m_root.vChildrenTraverse(recorder);
    EXPECT_EQ(recorder.callsGet(), 0) << "the traversal must work on its own copy";
    EXPECT_EQ(m_live, 1) << "every copy the traversal made is destroyed";
  }
  EXPECT_THAT(m_visited, testing::ElementsAre("a", "b", "c"));
  EXPECT_EQ(entries(), m_entriesBefore);
}

TEST_F(NodeTraverseTest, ThrowingFunctorStopsTheWalkAndChangesNoEntry) {
  {
    // With a limit of 2, "a" is recorded and passes, "b" brings the list to two entries and
    // throws, and "c" is not reached.
    VisitRecorder recorder(m_live, m_visited, 2);
    EXPECT_THAT([&] { m_root.vChildrenTraverse(recorder); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq("visit b")));
    // Unwinding must have destroyed the traversal's copies, leaving just the caller's recorder.
    EXPECT_EQ(m_live, 1) << "every copy the traversal made is destroyed";
  }
  EXPECT_THAT(m_visited, testing::ElementsAre("a", "b"));
  EXPECT_EQ(entries(), m_entriesBefore);
}

TEST(NodeTest, ChildKeepsItsKeyAndPlaceWhenItsIdentifierChanges) {
  Node root;
  root.nodeAdd(Item("a", "", ""));
  Node& renamed = root.nodeAdd(Item("b", "", ""));
  root.nodeAdd(Item("c", "", ""));
  renamed.item().vIdSet("z");

  std::vector<std::pair<std::string, const Node*>> visited;
  root.vChildrenTraverse([&](Entry entry) { visited.emplace_back(entry.first, &entry.second); });
  ASSERT_EQ(visited.size(), 3u);
  // Index 1 lies between "a" and "c"; ordered by its new identifier "z", the child would have come
  // last. The cast makes the pair match the element type of the vector.
  EXPECT_EQ(visited[1], std::make_pair(std::string("b"), static_cast<const Node*>(&renamed)));
  EXPECT_EQ(visited[0].first, "a");
  EXPECT_EQ(visited[2].first, "c");
}

TEST(NodeTest, ReferencesToChildrenSurviveLaterInsertionsAnywhereInTheTree) {
  Node root;
  Node& first = root.nodeAdd(Item("m", "first", ""));
  Node& other = root.nodeAdd(Item("n", "other", ""));
  Node& grandchild = first.nodeAdd(Item("g", "grandchild", ""));
  // Adds 5000 children to each of three nodes. Storage that moved its elements while growing would
  // leave the references taken above dangling or pointing elsewhere.
  for (int i = 0; i < 5000; ++i) {
    const std::string sId = std::to_string(i);
    root.nodeAdd(Item(sId, "", ""));
    other.nodeAdd(Item(sId, "", ""));
    first.nodeAdd(Item(sId, "", ""));
  }
  const auto& children = root.children();
  EXPECT_EQ(&children.at("m"), &first);
  EXPECT_EQ(&children.at("n"), &other);
  EXPECT_EQ(&first.children().at("g"), &grandchild);
  // Reading through the old references checks the contents as well as the addresses.
  EXPECT_EQ(first.item().sNameGet(), "first");
  EXPECT_EQ(other.item().sNameGet(), "other");
  EXPECT_EQ(grandchild.item().sNameGet(), "grandchild");
}

}  // namespace
