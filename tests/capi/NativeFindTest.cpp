// The identifier index behind kal_node_find against the plain breadth-first search of the
// model: random trees under random changes made through the C interface, finds from the root
// and from inner nodes, before and after the index has taken in the whole tree; and the
// shapes where a find from an inner node turns to the plain search.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "definition/Node.h"
#include "definition/TreeWalk.h"
#include "str/Utf.h"

namespace {

using kal::test::childAdd;
using kal::test::length;
using kal::test::Tree;
using kal::test::units;

using kal::definition::Node;

// Few identifiers, so that many nodes share one, at every depth.
const std::u16string kIds[] = {u"",  u"a",    u"b",  u"c",  u"dd", u"é", u"漢",
                               u"😀", u"a\0b", u"ee", u"ff", u"gg", u"hh"};

Node& nodeOf(kal_node* node) {
  return *reinterpret_cast<Node*>(node);
}

std::vector<kal_node*> nodesOf(const Tree& tree) {
  std::vector<kal_node*> nodes;
  for (kal::definition::TreeWalk walk(nodeOf(tree.root())); walk.boNext();) {
    if (walk.step().m_event == kal::definition::TreeWalk::Event::kEnter) {
      nodes.push_back(reinterpret_cast<kal_node*>(const_cast<Node*>(walk.step().m_pNode)));
    }
  }
  return nodes;
}

kal_node* found(const Tree& tree, kal_node* start, std::u16string_view sId) {
  kal_node* pFound = nullptr;
  EXPECT_EQ(kal_node_find(tree.get(), start, units(sId), length(sId), &pFound), KAL_STATUS_OK);
  return pFound;
}

kal_node* plainFound(kal_node* start, std::u16string_view sId) {
  return reinterpret_cast<kal_node*>(nodeOf(start).pNodeByIdGet(kal::str::to_utf8(sId)));
}

struct RandomCase {
  const char* sName;
  unsigned seed;
  int nodes;      // to begin with
  int fanOut;     // children a node, at most
  int changes;    // each followed by finds
  int findsEach;  // finds after each change
};

void PrintTo(const RandomCase& value, std::ostream* pOut) {
  *pOut << value.sName;
}

class NativeFindIndexTest : public ::testing::TestWithParam<RandomCase> {};

TEST_P(NativeFindIndexTest, AnswersAsThePlainSearchFromAnyNodeUnderAnyChange) {
  const RandomCase& c = GetParam();
  std::mt19937 random(c.seed);
  const auto pick = [&](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  const auto idPick = [&]() -> const std::u16string& { return kIds[pick(std::size(kIds))]; };
  Tree tree;
  std::vector<kal_node*> nodes{tree.root()};
  for (int i = 0; i < c.nodes; ++i) {
    kal_node* parent = nodes[pick(nodes.size())];
    kal_node* child = nullptr;
    const std::u16string sKey = std::u16string{u'k', static_cast<char16_t>(u'0' + pick(c.fanOut))};
    if (kal_node_add_texts(tree.get(), parent, units(sKey), length(sKey), nullptr, 0, nullptr, 0,
                           &child) == KAL_STATUS_OK) {
      nodes.push_back(child);
      const std::u16string& sId = idPick();
      kal_item_text_set(tree.get(), kal_node_item(child), KAL_FIELD_ID, units(sId), length(sId));
    }
  }
  for (int change = 0; change < c.changes; ++change) {
    nodes = nodesOf(tree);
    kal_node* node = nodes[pick(nodes.size())];
    const std::u16string& sId = idPick();
    switch (pick(5)) {
      case 0:
        kal_item_text_set(tree.get(), kal_node_item(node), KAL_FIELD_ID, units(sId), length(sId));
        break;
      case 1: {
        kal_node* child = nullptr;
        kal_node_add_texts(tree.get(), node, units(sId), length(sId), nullptr, 0, nullptr, 0,
                           &child);
        break;
      }
      case 2: {
        int32_t boRemoved = 0;
        const std::u16string sKey =
            std::u16string{u'k', static_cast<char16_t>(u'0' + pick(c.fanOut))};
        kal_node_child_remove(tree.get(), node, units(sKey), length(sKey), &boRemoved);
        break;
      }
      case 3: {
        const auto& children = nodeOf(node).children();
        if (!children.empty()) {
          const std::u16string sKey = kal::str::to_utfWide(children.begin()->first);
          kal_node_child_move(tree.get(), node, units(sKey), length(sKey),
                              nodes[pick(nodes.size())], units(sId), length(sId));
        }
        break;
      }
      default:
        break;  // finds on an unchanged tree, the index growing or complete
    }
    nodes = nodesOf(tree);
    for (int k = 0; k < c.findsEach; ++k) {
      kal_node* start = k % 3 == 0 ? tree.root() : nodes[pick(nodes.size())];
      const std::u16string sWanted = k % 7 == 6 ? u"absent" : idPick();
      ASSERT_EQ(found(tree, start, sWanted), plainFound(start, sWanted))
          << "change " << change << ", find " << k;
    }
  }
}

const RandomCase kRandomCases[] = {
    {"Wide", 1, 400, 40, 300, 12},
    {"Narrow", 2, 300, 2, 300, 12},
    {"Small", 3, 20, 4, 500, 6},
    {"ManyFindsEachChange", 4, 600, 10, 40, 200},
};

INSTANTIATE_TEST_SUITE_P(Trees, NativeFindIndexTest, ::testing::ValuesIn(kRandomCases),
                         [](const auto& info) { return std::string(info.param.sName); });

// Shapes in which a find from an inner node has too many steps to take through the index and
// turns to the plain search, with the same answer.
TEST(NativeFindTest, InnerFindsPastTheIndexBudgetAnswerAsThePlainSearch) {
  Tree tree;
  // A chain deeper than the steps a find may take up the parents.
  kal_node* chainTop = childAdd(tree, tree.root(), u"chain");
  kal_node* bottom = chainTop;
  for (int i = 0; i < 70000; ++i) {
    bottom = childAdd(tree, bottom, std::u16string{u'c', static_cast<char16_t>(u'A' + i % 26)});
  }
  kal_item_text_set(tree.get(), kal_node_item(bottom), KAL_FIELD_ID, units(u"bottom"), 6);
  // Many nodes with one identifier after the start in breadth-first order, none below it.
  kal_node* start = childAdd(tree, tree.root(), u"s");
  kal_node* inside = childAdd(tree, childAdd(tree, start, u"s1"), u"dup");
  for (int i = 0; i < 70000; ++i) {
    kal_node* other = childAdd(tree, tree.root(),
                               std::u16string{u'z', static_cast<char16_t>(0x4E00 + i / 1000),
                                              static_cast<char16_t>(0x4E00 + i % 1000)});
    kal_item_text_set(tree.get(), kal_node_item(other), KAL_FIELD_ID, units(u"dup"), 3);
  }
  // The first takes in the whole tree, the second puts it all in the table.
  EXPECT_EQ(found(tree, tree.root(), u"absent"), nullptr);
  EXPECT_EQ(found(tree, tree.root(), u"absent"), nullptr);
  EXPECT_EQ(found(tree, chainTop, u"bottom"), bottom);
  EXPECT_EQ(found(tree, start, u"dup"), inside);
  EXPECT_EQ(found(tree, start, u"bottom"), nullptr);
  EXPECT_EQ(found(tree, tree.root(), u"dup"), plainFound(tree.root(), u"dup"));
}

TEST(NativeFindTest, StartItselfAndNullTexts) {
  Tree tree;
  kal_node* a = childAdd(tree, tree.root(), u"a");
  childAdd(tree, a, u"a");
  EXPECT_EQ(found(tree, a, u"a"), a);
  EXPECT_EQ(found(tree, tree.root(), u""), tree.root());
  kal_node* pFound = a;
  EXPECT_EQ(kal_node_find(tree.get(), tree.root(), nullptr, -1, &pFound), KAL_STATUS_NULL_TEXT);
  EXPECT_EQ(pFound, a);
}

}  // namespace
