/*
 * Checks the search for a node by identifier: breadth first, starting with the node it is called
 * on, and by key order among siblings. A table describes trees as paths with identifiers; one
 * parameterised test builds the tree, records where each path ended up, and compares the address
 * found with the address expected. Addresses are needed because several nodes may carry the same
 * identifier. Two further tests cover a search from an inner node and a search interrupted by
 * failing allocations.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "definition/Node.h"
#include "support/AllocationControl.h"
#include "support/TreePicture.h"

namespace {

using kal::definition::Item;
using kal::definition::Node;

// A tree given as paths in insertion order, each inserted under its last key and then
// given its identifier; the search runs from the root.
struct SearchCase {
  const char* sName;
  std::string sRootId;
  std::vector<std::pair<std::string, std::string>> nodes;  // path, identifier
  std::string sId;
  std::optional<std::string> expectedPath;  // no value: nothing matches
};

void PrintTo(const SearchCase& value, std::ostream* pOut) {
  *pOut << value.sName;
}

// In "LevelFollowsTheOrderOfTheParents" the second level holds "a/z" and "b/a". The children of
// "a" are met before those of "b", so "a/z" wins although "b" was inserted first and the key "a"
// sorts before "z".
const SearchCase kSearches[] = {
    {"NodeItselfFirst", "x", {{"x", "x"}}, "x", ""},
    {"DirectChild", "root", {{"a", "a"}, {"b", "b"}}, "b", "b"},
    {"ShallowerInALaterBranchBeatsDeeperInAnEarlierOne",
     "root",
     {{"a", "a"}, {"a/deep", "t"}, {"b", "b"}, {"b/shallow", "t"}, {"c", "t"}},
     "t",
     "c"},
    {"KeyOrderWithinALevelNotInsertionOrder", "root", {{"b", "t"}, {"a", "t"}}, "t", "a"},
    {"LevelFollowsTheOrderOfTheParents",
     "root",
     {{"b", "b"}, {"b/a", "t"}, {"a", "a"}, {"a/z", "t"}},
     "t",
     "a/z"},
    {"CurrentIdentifierMatches", "root", {{"key", "renamed"}}, "renamed", "key"},
    {"KeyOfARenamedNodeDoesNotMatch", "root", {{"key", "renamed"}}, "key", std::nullopt},
    {"EmbeddedNulIsCompared",
     "root",
     {{"a", "a"}, {"b", std::string("a\0b", 3)}},
     std::string("a\0b", 3),
     "b"},
    {"PrefixUpToNulDoesNotMatch", "root", {{"b", std::string("a\0b", 3)}}, "a", std::nullopt},
    {"CaseIsCompared", "root", {{"a", "Id"}, {"b", "id"}}, "id", "b"},
    {"NormalisationIsNotApplied", "root", {{"a", "e\xCC\x81"}}, "\xC3\xA9", std::nullopt},
    {"NoMatch", "root", {{"a", "a"}, {"a/b", "b"}}, "c", std::nullopt},
    {"EmptyIdentifierOfTheRoot", "", {{"a", "a"}}, "", ""},
    {"EmptyIdentifierOfADescendant", "root", {{"a", "a"}, {"a/b", ""}}, "", "a/b"},
};

class NodeByIdGetTest : public testing::TestWithParam<SearchCase> {};

TEST_P(NodeByIdGetTest, FindsTheFirstMatchBreadthFirst) {
  Node root;
  root.item().vIdSet(GetParam().sRootId);
  // Each node by its path of keys ("a/b"; "" is the root itself).
  std::map<std::string, Node*> nodes{{"", &root}};
  // A parent has to be listed before its children, or nodes.at throws.
  for (const auto& [sPath, sId] : GetParam().nodes) {
    const auto slash = sPath.rfind('/');
    Node* const pParent = nodes.at(slash == std::string::npos ? "" : sPath.substr(0, slash));
    // For "a/b" the slash is at 1, so the parent is "a" and the key is "b". For "a" there is no
    // slash: npos + 1 wraps to 0 and substr returns the whole path.
    Node& child = pParent->nodeAdd(Item(sPath.substr(slash + 1), "", ""));
    // The identifier is set after insertion so that it can differ from the key, as in the row with
    // key "key" and identifier "renamed".
    child.item().vIdSet(sId);
    nodes[sPath] = &child;
  }
  const std::string sSearched = GetParam().sId;
  Node* pFound = root.pNodeByIdGet(sSearched);
  if (GetParam().expectedPath.has_value()) {
    EXPECT_EQ(pFound, nodes.at(*GetParam().expectedPath));
  } else {
    EXPECT_EQ(pFound, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Searches, NodeByIdGetTest, testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.sName); });

TEST(NodeByIdGetSubtreeTest, SearchFromAnInnerNodeStaysInItsSubtree) {
  Node root;
  root.item().vIdSet("root");
  Node& a = root.nodeAdd(Item("a", "", ""));
  Node& below = a.nodeAdd(Item("below", "", ""));
  root.nodeAdd(Item("b", "", ""));
  EXPECT_EQ(a.pNodeByIdGet("below"), &below);
  // "b" is a sibling and "root" the parent of the starting node; both exist in the tree but lie
  // outside the subtree searched.
  EXPECT_EQ(a.pNodeByIdGet("b"), nullptr);
  EXPECT_EQ(a.pNodeByIdGet("root"), nullptr);
}

TEST(NodeByIdGetSubtreeTest, TreeIsUnchangedWhenMemoryRunsOut) {
  Node root;
  // Builds three children with three children of their own and a leaf under each of those: 21
  // nodes below the root, so the search has several wide levels to get through.
  for (const char* sKey : {"a", "b", "c"}) {
    Node& child = root.nodeAdd(Item(sKey, "", ""));
    for (const char* sGrandKey : {"1", "2", "3"}) {
      child.nodeAdd(Item(std::string(sKey) + sGrandKey, "", "")).nodeAdd(Item("leaf", "", ""));
    }
  }
  const Node& expected = root.children().at("c").children().at("c3");
  const std::string snapshotBefore = kal::test::treePicture(root, kal::test::Addresses::Shown);
  Node* pFound = nullptr;
  kal::test::allocationFailuresSweep(
      [&] { pFound = root.pNodeByIdGet("absent"); },
      [&](std::size_t) {
        EXPECT_EQ(kal::test::treePicture(root, kal::test::Addresses::Shown), snapshotBefore);
      });
  EXPECT_EQ(pFound, nullptr);
  // A normal search afterwards shows that the tree is still usable; "c3" is the last node of its
  // level.
  EXPECT_EQ(root.pNodeByIdGet("c3"), &expected);
}

}  // namespace
