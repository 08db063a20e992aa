// Allocation failure in every entry point of the C interface: the failing allocator is
// swept over each call; every failure comes back as KAL_STATUS_OUT_OF_MEMORY, and after it
// nothing the call made stays allocated (the leak checker's to see, and the record count),
// and the tree and the item are as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "support/AllocationControl.h"
#include "support/TreePicture.h"

namespace {

using kal::test::childAdd;
using kal::test::length;
using kal::test::textGet;
using kal::test::Tree;
using kal::test::units;

// These 43 UTF-16 units become 48 bytes of UTF-8, too long for a std::string to hold without
// allocating, so a call that stores the text has an allocation to fail. The last three characters
// take two, three and four bytes, so unit and byte counts differ.
const std::u16string kText = u"a text longer than any short string: é 漢 😀";

// A root with two children, the first with a child of its own, and a free-standing item outside
// the tree. The document is written last so that it covers all four nodes. One Scene serves a
// whole sweep, so a failed attempt must leave it fit for the next.
struct Scene {
  Scene() {
    kal_item_create(units(kText), length(kText), units(kText), length(kText), units(kText),
                    length(kText), &item);
    child = childAdd(tree, tree.root(), u"first child of the root node", kText, kText);
    childAdd(tree, child, u"the grandchild below the first child", kText, kText);
    childAdd(tree, tree.root(), u"second child of the root node", kText, kText);
    document = kal::test::written(tree, tree.root());
  }
  ~Scene() { kal_item_destroy(item); }

  // Held by value, so it stays comparable after the tree changes. The tree handle is a
  // kal::definition::Node behind the C type; of the item only the name is read, the one text an
  // attempt sets.
  std::pair<std::string, std::u16string> snapshot() const {
    return {kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(tree.root())),
            textGet(item, KAL_FIELD_NAME)};
  }

  Tree tree;
  kal_node* child = nullptr;
  kal_item* item = nullptr;
  std::string document;
};

// An attempt returns the status of its calls and itself destroys what it creates outside the
// scene. KAL_STATUS_OK means the call ran to its end, so a case that expects another answer has to
// map it.
struct SweepCase {
  std::string sName;
  std::function<kal_status(Scene&)> attempt;
};

std::vector<SweepCase> sweepCases() {
  return {
      {"ItemCreate",
       [](Scene&) {
         // Starts as null because the destroy below runs whatever the status, also when the create
         // has failed.
         kal_item* item = nullptr;
         const kal_status status =
             kal_item_create(units(kText), length(kText), units(kText), length(kText), units(kText),
                             length(kText), &item);
         kal_item_destroy(item);
         return status;
       }},
      {"ItemCopy",
       [](Scene& s) {
         kal_item* copy = nullptr;
         const kal_status status = kal_item_copy(nullptr, s.item, &copy);
         kal_item_destroy(copy);
         return status;
       }},
      // Only a buffer that is too small makes the converter allocate (see the test below).
      {"TextGetIntoTooSmallBuffer",
       [](Scene& s) {
         // Four units cannot hold the 43 of the name, so the complete call answers
         // KAL_STATUS_BUFFER_TOO_SMALL, which counts as success here; any other status passes
         // through.
         uint16_t out[4];
         int32_t size = 0;
         const kal_status status =
             kal_item_text_get(nullptr, s.item, KAL_FIELD_NAME, out, 4, &size);
         return status == KAL_STATUS_BUFFER_TOO_SMALL ? KAL_STATUS_OK : status;
       }},
      {"TextSet",
       [](Scene& s) {
         // Built inside the attempt, so this string's own allocation can also fail; std::bad_alloc
         // then leaves the lambda directly instead of coming back as a status.
         const std::u16string sOther = u"another text that does not fit in place";
         return kal_item_text_set(nullptr, s.item, KAL_FIELD_NAME, units(sOther), length(sOther));
       }},
      {"TreeCreate",
       [](Scene&) {
         kal_tree* tree = nullptr;
         const kal_status status = kal_tree_create(&tree);
         kal_tree_destroy(tree);
         return status;
       }},
      {"NodeAddTexts",
       [](Scene& s) {
         kal_node* child = nullptr;
         // The identifier is also the key, and no child of the root has it yet. A child left
         // behind by a failed attempt would hold the key and show up in the next one.
         return kal_node_add_texts(s.tree.get(), s.tree.root(), units(kText), length(kText),
                                   units(kText), length(kText), units(kText), length(kText),
                                   &child);
       }},
      {"NodeAddItem",
       [](Scene& s) {
         kal_node* child = nullptr;
         return kal_node_add_item(s.tree.get(), s.tree.root(), nullptr, s.item, &child);
       }},
      {"Find",
       [](Scene& s) {
         const std::u16string sId = u"the grandchild below the first child";
         kal_node* found = nullptr;
         return kal_node_find(s.tree.get(), s.tree.root(), units(sId), length(sId), &found);
       }},
      {"FindFromAnInnerNode",
       [](Scene& s) {
         const std::u16string sId = u"the grandchild below the first child";
         kal_node* found = nullptr;
         // Searching from the root for an absent identifier takes the whole tree into the index
         // first, so the second find starts from an inner node with the index filled. An absent
         // identifier still gives KAL_STATUS_OK; the first failure is returned as it is.
         const kal_status status =
             kal_node_find(s.tree.get(), s.tree.root(), units(u"none"), 4, &found);
         return status != KAL_STATUS_OK
                    ? status
                    : kal_node_find(s.tree.get(), s.child, units(sId), length(sId), &found);
       }},
      {"ChildAdd",
       [](Scene& s) {
         kal_node* child = nullptr;
         return kal_node_child_add(s.tree.get(), s.tree.root(), units(kText), length(kText),
                                   nullptr, s.item, &child);
       }},
      {"ChildRemove",
       [](Scene& s) {
         // This child has a child below it, so a removal that failed halfway would show in the
         // picture or in the record count.
         const std::u16string sKey = u"first child of the root node";
         int32_t boRemoved = 0;
         return kal_node_child_remove(s.tree.get(), s.tree.root(), units(sKey), length(sKey),
                                      &boRemoved);
       }},
      {"ChildMove",
       [](Scene& s) {
         const std::u16string sKey = u"the grandchild below the first child";
         return kal_node_child_move(s.tree.get(), s.child, units(sKey), length(sKey), s.tree.root(),
                                    units(kText), length(kText));
       }},
      {"Walk",
       [](Scene& s) {
         kal_walk* walk = nullptr;
         kal_status status = kal_walk_create(s.tree.get(), s.tree.root(), 1, &walk);
         kal_node* nodes[8];
         uint16_t texts[256];
         // kal_walk_next is told the room in nodes and texts but not in lengths, so this size must
         // be kept in step with the 8 nodes by hand.
         int32_t lengths[16];
         int32_t count = 0;
         if (status == KAL_STATUS_OK) {
           status = kal_walk_next(walk, nodes, 8, texts, 256, lengths, &count);
         }
         kal_walk_destroy(walk);
         return status;
       }},
      {"ChildrenVisit",
       [](Scene& s) {
         return kal_node_children_visit(
             s.tree.get(), s.tree.root(),
             [](void*, const uint16_t*, int32_t, kal_node*) { return 0; }, nullptr);
       }},
      {"Writer",
       [](Scene& s) {
         kal_writer* writer = nullptr;
         kal_status status = kal_writer_create(s.tree.get(), s.tree.root(), &writer);
         const uint8_t* bytes = nullptr;
         // Starts above zero so that the loop asks for a first block; a block of zero bytes ends
         // the document, and a failed create skips the loop with its status kept.
         int32_t count = 1;
         while (status == KAL_STATUS_OK && count > 0) {
           status = kal_writer_next(writer, &bytes, &count);
         }
         kal_writer_destroy(writer);
         return status;
       }},
      {"Reader",
       [](Scene& s) {
         kal_reader* reader = nullptr;
         kal_status status = kal_reader_create(s.tree.get(), s.tree.root(), nullptr, &reader);
         int32_t boMore = 0;
         kal_read_result result{};
         // Each step runs only after the one before succeeded, so the first failure is the status
         // returned, while the reader is destroyed on every path.
         if (status == KAL_STATUS_OK) {
           status = kal_reader_feed(reader, reinterpret_cast<const uint8_t*>(s.document.data()),
                                    static_cast<int32_t>(s.document.size()), &boMore);
         }
         if (status == KAL_STATUS_OK) {
           status = kal_reader_finish(reader, &result);
         }
         kal_reader_destroy(reader);
         return status;
       }},
  };
}

class NativeAllocationTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(NativeAllocationTest, FailureIsReportedAndLeavesEverythingAsBefore) {
  Scene scene;
  ASSERT_FALSE(scene.document.empty());
  const auto before = scene.snapshot();
  // Taken once the scene stands, so its own records are part of the baseline.
  const int64_t liveBefore = kal_records_live_count();
  bool boAnyFailure = false;
  const std::size_t allocations = kal::test::allocationFailuresSweep(
      [&] {
        const kal_status status = GetParam().attempt(scene);
        // Turns the status back into the exception the allocator raised, so a failure inside the C
        // interface and one in the attempt's own code reach the sweep alike.
        if (status == KAL_STATUS_OUT_OF_MEMORY) {
          throw std::bad_alloc();
        }
        // Inside a lambda ASSERT_EQ ends only this attempt, not the test.
        ASSERT_EQ(status, KAL_STATUS_OK) << kal::test::lastMessage();
      },
      [&](std::size_t failed) {
        boAnyFailure = true;
        EXPECT_EQ(scene.snapshot(), before) << "allocation " << failed;
        EXPECT_EQ(kal_records_live_count(), liveBefore) << "allocation " << failed;
      });
  // Without these two checks a case in which nothing was ever made to fail would pass with no
  // snapshot compared.
  EXPECT_GT(allocations, 0u);
  EXPECT_TRUE(boAnyFailure);
}

// The case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EntryPoints, NativeAllocationTest, ::testing::ValuesIn(sweepCases()),
                         [](const auto& info) { return info.param.sName; });

// Results that fit the caller's buffers are converted straight into them, and a text set
// converts into the item's own storage: none of these calls allocates.
TEST(NativeAllocationTest, CallsIntoFittingBuffersAllocateNothing) {
  Scene scene;
  char utf8[256];
  uint16_t utf16[256];
  int32_t size = 0;
  // 27 bytes in UTF-8 against the 48 of the name it replaces, so it fits the storage the item
  // already has.
  const std::u16string sShorter = u"a shorter text: é 漢 😀";
  kal_node* keys[8];
  int32_t keyLengths[8];
  int32_t count = 0;
  int64_t keyUnitsMost = 0;
  // The expectations run inside the counted block; one that fails builds a message, which
  // allocates and can raise the count as well.
  EXPECT_EQ(
      kal::test::allocationsCount([&] {
        EXPECT_EQ(kal_utf16_to_utf8(units(kText), length(kText), utf8, 256, &size), KAL_STATUS_OK);
        // size goes in by value as the 48 bytes just written and comes back as 43 units.
        EXPECT_EQ(kal_utf8_to_utf16(utf8, size, utf16, 256, &size), KAL_STATUS_OK);
        EXPECT_EQ(kal_item_text_get(nullptr, scene.item, KAL_FIELD_NAME, utf16, 256, &size),
                  KAL_STATUS_OK);
        EXPECT_EQ(kal_item_text_set(nullptr, scene.item, KAL_FIELD_NAME, units(sShorter),
                                    length(sShorter)),
                  KAL_STATUS_OK);
        EXPECT_EQ(
            kal_node_children_count(scene.tree.get(), scene.tree.root(), &count, &keyUnitsMost),
            KAL_STATUS_OK);
        // The two keys have 28 and 29 units, 57 together, well within the 256 of the buffer.
        EXPECT_EQ(kal_node_children_get(scene.tree.get(), scene.tree.root(), utf16, 256, keyLengths,
                                        keys, 8),
                  KAL_STATUS_OK);
      }),
      0u);
  // Read outside the counted block, since textGet allocates the string it returns.
  EXPECT_EQ(textGet(scene.item, KAL_FIELD_NAME), sShorter);
}

}  // namespace
