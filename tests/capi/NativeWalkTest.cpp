// Walks through the C interface: every node in pre-order, in batches of any size, with the
// identifier and name of each or -1 where a text is not brought along; a walk that ends at
// the first change to its tree, whatever the change, and outlives its tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "definition/Item.h"
#include "definition/Node.h"
#include "definition/TreeWalk.h"
#include "str/Utf.h"

namespace {

using kal::test::childAdd;
using kal::test::length;
using kal::test::textGet;
using kal::test::Tree;
using kal::test::units;

// What a walk handed out for one node; a text not brought along is read from the record.
struct Visit {
  kal_node* node;
  std::u16string sId;
  std::u16string sName;
  // False where the walk gave the length -1. The text is then left empty by Walk::next() and
  // filled in from the record by textsOnly().
  bool boIdBrought;
  bool boNameBrought;

  // Compares the node addresses and both flags besides the texts, so equal lists mean the same
  // nodes in the same order with their texts brought in the same way.
  friend bool operator==(const Visit&, const Visit&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Visit.
void PrintTo(const Visit& visit, std::ostream* pOut) {
  *pOut << visit.node;
}

// A walk destroyed at the end of the scope.
class Walk {
 public:
  Walk(const Tree& tree, kal_node* node, bool boSelf) {
    // EXPECT rather than ASSERT, which returns from the function and so cannot stand in a
    // constructor. If the creation fails the handle stays null, which kal_walk_destroy() accepts.
    EXPECT_EQ(kal_walk_create(tree.get(), node, boSelf ? 1 : 0, &m_walk), KAL_STATUS_OK);
  }
  // A copy would destroy the same handle a second time.
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() { kal_walk_destroy(m_walk); }

  // The next batch, appended to `visits`; the status of the call.
  kal_status next(std::vector<Visit>& visits, int32_t capacity, int32_t textCapacity) {
    std::vector<kal_node*> nodes(static_cast<std::size_t>(capacity));
    std::u16string sTexts(static_cast<std::size_t>(textCapacity), u'\0');
    // Two lengths a node: the identifier's at 2k, the name's at 2k + 1.
    std::vector<int32_t> lengths(2 * static_cast<std::size_t>(capacity));
    int32_t count = -1;
    const kal_status status =
        kal_walk_next(m_walk, nodes.data(), capacity, reinterpret_cast<uint16_t*>(sTexts.data()),
                      textCapacity, lengths.data(), &count);
    // Kept for rest(), which needs it to recognise the end.
    m_lastCount = count;
    std::size_t at = 0;
    // Cuts the next text out of the shared buffer, where the texts lie back to back, and moves
    // `at` past it. With the lengths 3 and 5, `at` goes to 3 and units 0 to 2 are returned, then
    // to 8 and units 3 to 7 are returned.
    const auto text = [&](int32_t textLength, kal_node* node, kal_field field) {
      if (textLength < 0) {
        return textGet(kal_node_item(node), field);
      }
      at += static_cast<std::size_t>(textLength);
      return sTexts.substr(at - static_cast<std::size_t>(textLength),
                           static_cast<std::size_t>(textLength));
    };
    for (std::size_t k = 0; status == KAL_STATUS_OK && k < static_cast<std::size_t>(count); ++k) {
      const int32_t idLength = lengths[2 * k];
      const int32_t nameLength = lengths[2 * k + 1];
      // The identifier must be cut before the name, since both calls advance `at`. A text of
      // length -1 takes no room in the buffer and leaves `at` alone. It is not read from the
      // record here, because a text that is not UTF-8 cannot be read as UTF-16.
      std::u16string sId = idLength < 0 ? u"" : text(idLength, nodes[k], KAL_FIELD_ID);
      std::u16string sName = nameLength < 0 ? u"" : text(nameLength, nodes[k], KAL_FIELD_NAME);
      visits.push_back(
          {nodes[k], std::move(sId), std::move(sName), idLength >= 0, nameLength >= 0});
    }
    return status;
  }

  // Every batch to the end; the status of the last call.
  kal_status rest(std::vector<Visit>& visits, int32_t capacity, int32_t textCapacity) {
    kal_status status = KAL_STATUS_OK;
    // Only a batch of zero nodes counts as the end. One with fewer nodes than the capacity is
    // followed by another call.
    do {
      status = next(visits, capacity, textCapacity);
    } while (status == KAL_STATUS_OK && m_lastCount > 0);
    return status;
  }

  int32_t lastCount() const { return m_lastCount; }

 private:
  kal_walk* m_walk = nullptr;
  int32_t m_lastCount = -1;
};

// The model's own pre-order, every text as it is.
std::vector<Visit> preOrder(kal_node* top, bool boSelf) {
  std::vector<Visit> visits;
  for (kal::definition::TreeWalk walk(*reinterpret_cast<kal::definition::Node*>(top));
       walk.boNext();) {
    const kal::definition::TreeWalk::Step& step = walk.step();
    // Taking only the enter events lists each node once, before its children. The top has depth 0,
    // so it is left out when `boSelf` is false.
    if (step.m_event == kal::definition::TreeWalk::Event::kEnter && (boSelf || step.m_depth > 0)) {
      // The cast only restores the handle type, so that the address can be compared with what the
      // walk returned.
      auto* node = reinterpret_cast<kal_node*>(const_cast<kal::definition::Node*>(step.m_pNode));
      // Both flags are true, as in a walk with room for every text; a comparison that is not about
      // room goes through textsOnly() first.
      visits.push_back({node, kal::str::to_utfWide(step.m_pNode->item().sIdGet()),
                        kal::str::to_utfWide(step.m_pNode->item().sNameGet()), true, true});
    }
  }
  return visits;
}

// Blanks what tells how a text came, to compare texts and order alone.
std::vector<Visit> textsOnly(std::vector<Visit> visits) {
  // Works on its own copy, so the caller can still compare the flags of the original list.
  for (Visit& visit : visits) {
    if (!visit.boIdBrought) {
      visit.sId = textGet(kal_node_item(visit.node), KAL_FIELD_ID);
    }
    if (!visit.boNameBrought) {
      visit.sName = textGet(kal_node_item(visit.node), KAL_FIELD_NAME);
    }
    visit.boIdBrought = visit.boNameBrought = true;
  }
  return visits;
}

// Five levels, up to four children a node, identifiers of 0 to 30 units and names in several
// scripts, one of them longer than the tightest text room below.
void vTreeFill(const Tree& tree) {
  std::vector<kal_node*> level{tree.root()};
  int made = 0;
  for (int depth = 0; depth < 5; ++depth) {
    std::vector<kal_node*> next;
    for (kal_node* parent : level) {
      // `made` counts through the whole tree, and the number of children is fixed before the inner
      // loop raises it. The levels get 1, 2, 8, 32 and 128 nodes, 171 in all: at 0 the root gets
      // one child, at 1 that child gets two, and from 3 on each parent gets four.
      const int children = 1 + made % 4;
      for (int k = 0; k < children; ++k, ++made) {
        std::u16string sId(static_cast<std::size_t>(made % 31), u'i');
        // The ending keeps siblings apart, as k from 0 to 3 gives A0, B1, C2 and D3. The first
        // node made has no 'i' before it, so the root's only child is "A0", the key that
        // treeCalls() uses.
        sId += static_cast<char16_t>(u'A' + k);
        sId += static_cast<char16_t>(u'0' + k);
        // Node 7 needs 9 + 100 units, more than the 80 of the tightest shape that has text room.
        // Any other node needs at most 32 + 42, so it fits there alone; the plant sign counts as
        // two units.
        const std::u16string sName = made == 7 ? std::u16string(100, u'長') : u"Näme 青 🌿 " + sId;
        next.push_back(childAdd(tree, parent, sId, sName));
      }
    }
    // The nodes just made are the parents of the next level.
    level = std::move(next);
  }
}

struct BatchShape {
  const char* sName;
  int32_t capacity;
  int32_t textCapacity;
};

class NativeWalkBatchTest : public ::testing::TestWithParam<BatchShape> {};

TEST_P(NativeWalkBatchTest, HandsOutThePreOrderWithTexts) {
  const BatchShape& shape = GetParam();
  Tree tree;
  vTreeFill(tree);
  // Each round has a walk of its own, destroyed before the next one starts.
  for (const bool boSelf : {true, false}) {
    std::vector<Visit> visits;
    Walk walk(tree, tree.root(), boSelf);
    EXPECT_EQ(walk.rest(visits, shape.capacity, shape.textCapacity), KAL_STATUS_OK);
    EXPECT_EQ(textsOnly(visits), preOrder(tree.root(), boSelf));
    // A room for every text brings every text along.
    if (shape.textCapacity >= 300) {
      // Compares the flags too, which the check above blanks out. Three of the filled nodes need
      // at most 109 + 74 + 74 = 257 units, below the limit of 300.
      EXPECT_EQ(visits, preOrder(tree.root(), boSelf));
    }
    // At the end, the end again.
    EXPECT_EQ(walk.next(visits, shape.capacity, shape.textCapacity), KAL_STATUS_OK);
    EXPECT_EQ(walk.lastCount(), 0);
  }
}

// One node, a few nodes and the whole tree in a batch, then too little text room and none. In the
// last two textsOnly() has to read texts from the records.
const BatchShape kBatchShapes[] = {
    {"OneNodeABatch", 1, 1000},       {"ThreeNodesABatch", 3, 1000}, {"AllInOne", 10000, 100000},
    {"TextRoomForAFewNodes", 64, 80}, {"NoTextRoom", 5, 0},
};

// The names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Shapes, NativeWalkBatchTest, ::testing::ValuesIn(kBatchShapes),
                         [](const auto& info) { return std::string(info.param.sName); });

TEST(NativeWalkTest, InnerNodeAndLeafAreWalkedAlone) {
  Tree tree;
  vTreeFill(tree);
  // Index 0 is "A0", the root's only child, so index 1 is the first node below it, which has four
  // children of its own.
  kal_node* inner = preOrder(tree.root(), false)[1].node;
  std::vector<Visit> visits;
  Walk walk(tree, inner, true);
  EXPECT_EQ(walk.rest(visits, 4, 1000), KAL_STATUS_OK);
  EXPECT_EQ(visits, preOrder(inner, true));
  kal_node* leaf = preOrder(tree.root(), false).back().node;
  std::vector<Visit> leafVisits;
  // Without the node itself a leaf has nothing to hand out, and its first batch is already the
  // empty one that ends the walk.
  Walk leafWalk(tree, leaf, false);
  EXPECT_EQ(leafWalk.rest(leafVisits, 4, 1000), KAL_STATUS_OK);
  EXPECT_TRUE(leafVisits.empty());
}

TEST(NativeWalkTest, TextThatIsNotUtf8IsNotBroughtAlong) {
  Tree tree;
  childAdd(tree, tree.root(), u"a", u"first");
  // Only a native caller can hold such a text; a document can carry one in base64.
  const kal::definition::Item item("b\xFF", "second", "");
  kal_node* child = nullptr;
  // Its key sorts between "a" and "c", so the node comes second, with a well-formed neighbour on
  // each side.
  ASSERT_EQ(kal_node_add_item(tree.get(), tree.root(), nullptr,
                              reinterpret_cast<const kal_item*>(&item), &child),
            KAL_STATUS_OK);
  childAdd(tree, tree.root(), u"c", u"third");
  std::vector<Visit> visits;
  Walk walk(tree, tree.root(), false);
  ASSERT_EQ(walk.rest(visits, 8, 100), KAL_STATUS_OK);
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_EQ(visits[1].node, child);
  // Each text is judged for itself: the identifier is held back while the name of the same node
  // still comes. The right identifier of the third node shows that the gap did not shift the texts
  // after it.
  EXPECT_FALSE(visits[1].boIdBrought);
  EXPECT_EQ(visits[1].sName, u"second");
  EXPECT_EQ(visits[2].sId, u"c");
}

TEST(NativeWalkTest, BatchWithoutRoomForANodeIsRefused) {
  Tree tree;
  std::vector<Visit> visits;
  Walk walk(tree, tree.root(), true);
  // An empty batch would look like the end of the walk, so a capacity of 0 is an error instead.
  EXPECT_EQ(walk.next(visits, 0, 100), KAL_STATUS_OTHER);
}

// Calls on the walked tree: the changes end the walk, the rest let it go on.
struct TreeCall {
  const char* sName;
  // `walked` is the last node of the first batch. The test requires KAL_STATUS_OK from every
  // entry, so a call that is meant to be refused translates the expected status.
  std::function<kal_status(const Tree&, kal_node* walked)> call;
  bool boChanges;
};

std::vector<TreeCall> treeCalls() {
  return {
      {"TextSet",
       [](const Tree& tree, kal_node* walked) {
         return kal_item_text_set(tree.get(), kal_node_item(walked), KAL_FIELD_NAME, units(u"x"),
                                  1);
       },
       true},
      {"AddTexts",
       [](const Tree& tree, kal_node*) {
         kal_node* child = nullptr;
         return kal_node_add_texts(tree.get(), tree.root(), units(u"new"), 3, nullptr, 0, nullptr,
                                   0, &child);
       },
       true},
      {"AddThatIsRefused",
       [](const Tree& tree, kal_node*) {
         kal_node* child = nullptr;
         // "A0" already exists below the root, so nothing is added. The attempt still ends the
         // walk.
         const kal_status status = kal_node_add_texts(tree.get(), tree.root(), units(u"A0"), 2,
                                                      nullptr, 0, nullptr, 0, &child);
         return status == KAL_STATUS_DUPLICATE_KEY ? KAL_STATUS_OK : KAL_STATUS_OTHER;
       },
       true},
      {"ChildAdd",
       [](const Tree& tree, kal_node* walked) {
         kal_node* child = nullptr;
         return kal_node_child_add(tree.get(), walked, units(u"k"), 1, tree.get(),
                                   kal_node_item(walked), &child);
       },
       true},
      {"ChildRemove",
       [](const Tree& tree, kal_node*) {
         int32_t boRemoved = 0;
         // "A0" is the root's only child, so this removes every node the walk has yet to visit,
         // `walked` included.
         return kal_node_child_remove(tree.get(), tree.root(), units(u"A0"), 2, &boRemoved);
       },
       true},
      {"ChildMove",
       [](const Tree& tree, kal_node*) {
         return kal_node_child_move(tree.get(), tree.root(), units(u"A0"), 2, tree.root(),
                                    units(u"renamed"), 7);
       },
       true},
      {"ReadFileThatFails",
       [](const Tree& tree, kal_node*) {
         int32_t boResult = 0;
         // The missing file is no failure of the call, which returns KAL_STATUS_OK; even so, it
         // counts as a change.
         return kal_node_read_file(tree.get(), tree.root(), "/nonexistent", 12, &boResult);
       },
       true},
      {"Find",
       [](const Tree& tree, kal_node*) {
         kal_node* found = nullptr;
         return kal_node_find(tree.get(), tree.root(), units(u"none"), 4, &found);
       },
       false},
      {"TextSetOfAFreeItem",
       [](const Tree&, kal_node*) {
         kal_item* item = nullptr;
         kal_item_create(nullptr, 0, nullptr, 0, nullptr, 0, &item);
         // The item belongs to no tree, hence the null, and so its change concerns no walk. The
         // status is kept until the item is destroyed.
         const kal_status status = kal_item_text_set(nullptr, item, KAL_FIELD_ID, units(u"x"), 1);
         kal_item_destroy(item);
         return status;
       },
       false},
      {"SaveFile",
       [](const Tree& tree, kal_node*) {
         const kal_status status =
             kal_node_save_file(tree.get(), tree.root(), "/nonexistent/x.xml", 18);
         // The directory does not exist, so the save is expected to fail with just this status;
         // any other is passed on and fails the test.
         return status == KAL_STATUS_FILE_DIRECTORY_NOT_FOUND ? KAL_STATUS_OK : status;
       },
       false},
  };
}

class NativeWalkChangeTest : public ::testing::TestWithParam<TreeCall> {};

TEST_P(NativeWalkChangeTest, ChangeEndsTheWalkAndNothingElseDoes) {
  Tree tree;
  vTreeFill(tree);
  std::vector<Visit> visits;
  Walk walk(tree, tree.root(), true);
  // Five of 172 nodes, the root included, so the walk is in the middle of the tree when the call
  // comes.
  ASSERT_EQ(walk.next(visits, 5, 1000), KAL_STATUS_OK);
  ASSERT_EQ(GetParam().call(tree, visits.back().node), KAL_STATUS_OK) << kal::test::lastMessage();
  if (GetParam().boChanges) {
    EXPECT_EQ(walk.next(visits, 5, 1000), KAL_STATUS_TREE_CHANGED);
    EXPECT_EQ(kal::test::lastMessage(), "the tree changed during the walk");
    // The refusal is lasting: asking again does not resume the walk.
    EXPECT_EQ(walk.next(visits, 5, 1000), KAL_STATUS_TREE_CHANGED);
  } else {
    EXPECT_EQ(walk.rest(visits, 5, 1000), KAL_STATUS_OK);
    // `visits` still holds the first five nodes, so equality shows that the walk went on without
    // skipping or repeating one.
    EXPECT_EQ(visits, preOrder(tree.root(), true));
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, NativeWalkChangeTest, ::testing::ValuesIn(treeCalls()),
                         [](const auto& info) { return std::string(info.param.sName); });

TEST(NativeWalkTest, WalkOutlivesItsTree) {
  // Allocated by hand, so that the tree can go before the walk does.
  auto* pTree = new Tree();
  vTreeFill(*pTree);
  kal_walk* walk = nullptr;
  ASSERT_EQ(kal_walk_create(pTree->get(), pTree->root(), 1, &walk), KAL_STATUS_OK);
  kal_node* nodes[2];
  uint16_t texts[100];
  int32_t lengths[4];
  int32_t count = 0;
  // Leaves the walk part of the way through, with nodes still to come when the tree is deleted.
  ASSERT_EQ(kal_walk_next(walk, nodes, 2, texts, 100, lengths, &count), KAL_STATUS_OK);
  delete pTree;
  // The order under test: destroying the walk must not need the tree. The handles in `nodes` are
  // dangling by now and must not be used.
  kal_walk_destroy(walk);
  kal_walk_destroy(nullptr);
}

}  // namespace
