// Trees through the C interface: insertion, duplicate keys, breadth-first search and the
// walk over children in key order, with a callback that stops it, and the children in one
// call into buffers the caller sizes from their count.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "definition/Item.h"
#include "support/TreePicture.h"

namespace {

using kal::test::childAdd;
using kal::test::length;
using kal::test::textGet;
using kal::test::Tree;
using kal::test::units;
using namespace std::string_literals;

using Visited = std::vector<std::pair<std::u16string, kal_node*>>;

// Collects every child; stops at the child numbered `stopAt` (1-based, 0 never).
struct Visitor {
  Visited visited{};
  std::size_t stopAt = 0;

  // Static, so that its address fits the plain C callback; `context` brings the Visitor back. The
  // key comes as pointer and length and is copied by that length, so a zero unit inside it, as in
  // "a\0z", survives.
  static int32_t visit(void* context, const uint16_t* key, int32_t keyLength, kal_node* child) {
    auto& self = *static_cast<Visitor*>(context);
    self.visited.emplace_back(
        std::u16string(reinterpret_cast<const char16_t*>(key), static_cast<std::size_t>(keyLength)),
        child);
    // Compared after the append, so the child that stops the visit is collected too. The size is
    // at least 1 here, which is why a `stopAt` of 0 never matches.
    return self.visited.size() == self.stopAt ? 1 : 0;
  }
};

// The children through the count and the one call that fills the buffers, sized as the count
// says; the status of the second call goes to `status`.
Visited childrenGet(const Tree& tree, kal_node* node, kal_status& status) {
  int32_t count = -1;
  int64_t keyUnitsMost = -1;
  status = kal_node_children_count(tree.get(), node, &count, &keyUnitsMost);
  if (status != KAL_STATUS_OK) {
    return {};
  }
  // The capacities of the second call are what the first one reported, so nothing may change the
  // tree between the two.
  std::u16string sKeys(static_cast<std::size_t>(keyUnitsMost), u'\0');
  std::vector<int32_t> lengths(static_cast<std::size_t>(count));
  std::vector<kal_node*> children(static_cast<std::size_t>(count));
  status = kal_node_children_get(tree.get(), node, reinterpret_cast<uint16_t*>(sKeys.data()),
                                 keyUnitsMost, lengths.data(), children.data(), count);
  Visited got;
  // The keys stand one after another without separators; only the lengths tell them apart. Keys
  // "a" and "bb" have the lengths 1 and 2, so they are cut at 0 and at 1, and `start` ends at 3.
  std::size_t start = 0;
  // The buffers are read only if the call succeeded; after a refusal the list stays empty, which
  // the ill-formed key test relies on.
  for (std::size_t k = 0; status == KAL_STATUS_OK && k < children.size(); ++k) {
    got.emplace_back(sKeys.substr(start, static_cast<std::size_t>(lengths[k])), children[k]);
    start += static_cast<std::size_t>(lengths[k]);
  }
  return got;
}

// The handle is the address of the model's node, so the cast reaches it without a call through the
// interface. Tests take a picture before and after a refused call to show that the tree stayed as
// it was.
std::string picture(kal_node* node) {
  return kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(node));
}

TEST(NativeTreeTest, ChildrenComeInUtf8KeyOrderWithTheirRecords) {
  Tree tree;
  // U+10000 sorts after U+E000 in UTF-8 (F0 > EE) but before it in UTF-16 (D800 < E000).
  const std::u16string sAstral = u"\U00010000";
  const std::u16string sPrivate = u"\uE000";
  // Added in the reverse of the order expected below, so insertion order cannot pass for key
  // order.
  kal_node* astral = childAdd(tree, tree.root(), sAstral);
  kal_node* privateUse = childAdd(tree, tree.root(), sPrivate);
  kal_node* b = childAdd(tree, tree.root(), u"b");
  // The `s` suffix keeps the length of the literal; without it the key would end at the zero unit,
  // as "a".
  kal_node* a = childAdd(tree, tree.root(), u"a\0z"s);
  // One level deeper, to show that neither way of listing the root's children descends.
  childAdd(tree, a, u"grandchild");

  Visitor visitor;
  ASSERT_EQ(kal_node_children_visit(tree.get(), tree.root(), &Visitor::visit, &visitor),
            KAL_STATUS_OK);
  const Visited expected{{u"a\0z"s, a}, {u"b", b}, {sPrivate, privateUse}, {sAstral, astral}};
  EXPECT_EQ(visitor.visited, expected);
  // Starts as a failure, so that the OK below can only come from the helper.
  kal_status status = KAL_STATUS_OTHER;
  EXPECT_EQ(childrenGet(tree, tree.root(), status), expected);
  EXPECT_EQ(status, KAL_STATUS_OK);
  EXPECT_EQ(childrenGet(tree, a, status).size(), 1u);
  EXPECT_EQ(status, KAL_STATUS_OK);
}

TEST(NativeTreeTest, ChildlessNodeHasNoChildrenAndNoKeys) {
  Tree tree;
  // -1 is no valid count, so the zeros expected below prove that the call wrote both values.
  int32_t count = -1;
  int64_t keyUnitsMost = -1;
  ASSERT_EQ(kal_node_children_count(tree.get(), tree.root(), &count, &keyUnitsMost), KAL_STATUS_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(keyUnitsMost, 0);
  // With nothing to hand out, null buffers are accepted as long as their capacities are 0.
  EXPECT_EQ(kal_node_children_get(tree.get(), tree.root(), nullptr, 0, nullptr, nullptr, 0),
            KAL_STATUS_OK);
}

// Buffers too small for the children the node has now: fewer entries, or fewer key units,
// than they need.
struct ShortBuffersCase {
  std::string sName;
  // How much is held back from the exact need of 3 entries and, in the next field, of 6 key units.
  int32_t capacityShort;
  int64_t keyUnitsShort;
};

class NativeChildrenShortBuffersTest : public ::testing::TestWithParam<ShortBuffersCase> {};

TEST_P(NativeChildrenShortBuffersTest, RefusedAsTooSmall) {
  const ShortBuffersCase& c = GetParam();
  Tree tree;
  // The keys have 1, 2 and 3 units. In UTF-8 the last one takes 6 bytes, 9 in all, so a call that
  // measured bytes would refuse the exact case.
  for (const char16_t* sId : {u"a", u"bb", u"\u00E9\u00E9\u00E9"}) {
    childAdd(tree, tree.root(), sId);
  }
  // The UTF-16 keys take 6 units.
  std::u16string sKeys(16, u'\0');
  // The arrays are larger than the call is told. Only the capacities passed decide, and a write
  // beyond them would still land inside the arrays.
  int32_t lengths[8];
  kal_node* children[8];
  // "OneEntryShort" passes 6 units and 2 entries, "NoKeyUnits" 0 units and 3 entries; only
  // "Exact", with 6 and 3, is to succeed.
  EXPECT_EQ(
      kal_node_children_get(tree.get(), tree.root(), reinterpret_cast<uint16_t*>(sKeys.data()),
                            6 - c.keyUnitsShort, lengths, children, 3 - c.capacityShort),
      c.capacityShort == 0 && c.keyUnitsShort == 0 ? KAL_STATUS_OK : KAL_STATUS_BUFFER_TOO_SMALL);
}

// Each refused case is short in one measure alone, so neither check can hide the absence of the
// other.
INSTANTIATE_TEST_SUITE_P(Cases, NativeChildrenShortBuffersTest,
                         ::testing::Values(ShortBuffersCase{"Exact", 0, 0},
                                           ShortBuffersCase{"OneEntryShort", 1, 0},
                                           ShortBuffersCase{"NoEntries", 3, 0},
                                           ShortBuffersCase{"OneKeyUnitShort", 0, 1},
                                           ShortBuffersCase{"NoKeyUnits", 0, 6}),
                         [](const auto& info) { return info.param.sName; });

TEST(NativeTreeTest, CallbackFailureStopsTheWalk) {
  Tree tree;
  for (const char16_t* sId : {u"a", u"b", u"c"}) {
    childAdd(tree, tree.root(), sId);
  }
  Visitor visitor{.stopAt = 2};
  // The 1 returned for "b" ends the visit and comes out as a status of its own; "c" is never
  // handed out.
  EXPECT_EQ(kal_node_children_visit(tree.get(), tree.root(), &Visitor::visit, &visitor),
            KAL_STATUS_CALLBACK_FAILED);
  EXPECT_EQ(visitor.visited.size(), 2u);
}

TEST(NativeTreeTest, KeyThatIsNotUtf8IsRefusedWithItsOffset) {
  Tree tree;
  childAdd(tree, tree.root(), u"a");
  // Only a native caller can hold such a key; a document can carry one in base64.
  kal::definition::Item item("b\xFF", "", "");
  kal_node* child = nullptr;
  // Null stands where other calls name the item's tree, since this item belongs to none.
  ASSERT_EQ(kal_node_add_item(tree.get(), tree.root(), nullptr, reinterpret_cast<kal_item*>(&item),
                              &child),
            KAL_STATUS_OK);
  Visitor visitor;
  EXPECT_EQ(kal_node_children_visit(tree.get(), tree.root(), &Visitor::visit, &visitor),
            KAL_STATUS_ILL_FORMED_TEXT);
  // The offset of the byte 0xFF, which occurs nowhere in UTF-8, after the "b".
  EXPECT_EQ(kal_last_error_index(), 1);
  // The visit had already handed out "a" when it met the bad key, whereas the call into buffers
  // below yields no children at all.
  EXPECT_EQ(visitor.visited.size(), 1u);
  kal_status status = KAL_STATUS_OK;
  EXPECT_TRUE(childrenGet(tree, tree.root(), status).empty());
  EXPECT_EQ(status, KAL_STATUS_ILL_FORMED_TEXT);
  EXPECT_EQ(kal_last_error_index(), 1);
  int32_t size = 0;
  uint16_t out[8];
  EXPECT_EQ(kal_item_text_get(tree.get(), kal_node_item(child), KAL_FIELD_ID, out, 8, &size),
            KAL_STATUS_ILL_FORMED_TEXT);
}

TEST(NativeTreeTest, DuplicateKeyIsRefusedByNameAndLeavesTheTree) {
  Tree tree;
  childAdd(tree, tree.root(), u"red", u"Rot");
  const std::string sBefore = picture(tree.root());
  kal_node* child = nullptr;
  // Name and description differ from those of the existing child, so an overwritten record would
  // show in the picture.
  EXPECT_EQ(kal_node_add_texts(tree.get(), tree.root(), units(u"red"), 3, units(u"x"), 1,
                               units(u"y"), 1, &child),
            KAL_STATUS_DUPLICATE_KEY);
  EXPECT_EQ(kal::test::lastMessage(), "duplicate key 'red'");
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(picture(tree.root()), sBefore);
}

TEST(NativeTreeTest, NodeAddCopiesAnItemOfTheSameTree) {
  Tree tree;
  kal_node* colours = childAdd(tree, tree.root(), u"colours", u"Farben", u"Töne");
  kal_node* copy = nullptr;
  // The node is both the parent and the source of the item, so the copy becomes a child of the
  // node it was copied from.
  ASSERT_EQ(kal_node_add_item(tree.get(), colours, tree.get(), kal_node_item(colours), &copy),
            KAL_STATUS_OK);
  EXPECT_EQ(textGet(kal_node_item(copy), KAL_FIELD_DESCRIPTION), u"Töne");
  // Changing the copy and finding the original's name untouched shows that the two records share
  // no text.
  ASSERT_EQ(kal_item_text_set(tree.get(), kal_node_item(copy), KAL_FIELD_NAME, units(u"x"), 1),
            KAL_STATUS_OK);
  EXPECT_EQ(textGet(kal_node_item(colours), KAL_FIELD_NAME), u"Farben");
}

TEST(NativeTreeTest, FindSearchesBreadthFirst) {
  Tree tree;
  kal_node* a = childAdd(tree, tree.root(), u"a");
  kal_node* deep = childAdd(tree, a, u"target", u"deep");
  kal_node* b = childAdd(tree, tree.root(), u"b");
  // `b` now has the same identifier as `deep`, one level higher. A depth-first search would go
  // through `a` and return `deep` first; breadth-first meets `b` at the first level.
  ASSERT_EQ(kal_item_text_set(tree.get(), kal_node_item(b), KAL_FIELD_ID, units(u"target"), 6),
            KAL_STATUS_OK);
  kal_node* found = nullptr;
  ASSERT_EQ(kal_node_find(tree.get(), tree.root(), units(u"target"), 6, &found), KAL_STATUS_OK);
  EXPECT_EQ(found, b);
  // Started at `a`, the search stays in that subtree and does not see `b`.
  ASSERT_EQ(kal_node_find(tree.get(), a, units(u"target"), 6, &found), KAL_STATUS_OK);
  EXPECT_EQ(found, deep);
  // Nothing found is a success with a null node. `found` still holds `deep` here, so the null must
  // have been written by this call.
  ASSERT_EQ(kal_node_find(tree.get(), tree.root(), units(u"none"), 4, &found), KAL_STATUS_OK);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(kal_node_find(tree.get(), tree.root(), nullptr, -1, &found), KAL_STATUS_NULL_TEXT);
}

TEST(NativeTreeTest, RecordsAreCountedUntilDestroyed) {
  // Only differences from this value are compared, as other records may be alive already.
  const int64_t before = kal_records_live_count();
  {
    Tree tree;
    childAdd(tree, tree.root(), u"a");
    // One more, although the tree has a root and a child: nodes do not count as records of their
    // own.
    EXPECT_EQ(kal_records_live_count(), before + 1);
  }
  EXPECT_EQ(kal_records_live_count(), before);
  // Destroying null is allowed and must not lower the count.
  kal_tree_destroy(nullptr);
  kal_item_destroy(nullptr);
  EXPECT_EQ(kal_records_live_count(), before);
}

}  // namespace
