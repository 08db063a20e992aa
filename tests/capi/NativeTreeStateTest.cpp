// The one state of a tree: changes refused while a reader or writer lives on it, or while any
// other call runs on it from another thread; writers and readers refused by each other; the
// merge of a load counted as it happens; finds, walks and texts from many threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "support/TreePicture.h"

namespace {

using kal::test::childAdd;
using kal::test::textGet;
using kal::test::Tree;
using kal::test::units;
using kal::test::written;

std::string picture(kal_node* node) {
  return kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(node));
}

// A reader on `tree` fed the whole of `document`, not finished yet.
kal_reader* readerFed(const Tree& tree, const std::string& document) {
  kal_reader* reader = nullptr;
  EXPECT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &reader), KAL_STATUS_OK);
  int32_t boMore = 0;
  EXPECT_EQ(kal_reader_feed(reader, reinterpret_cast<const uint8_t*>(document.data()),
                            static_cast<int32_t>(document.size()), &boMore),
            KAL_STATUS_OK);
  return reader;
}

// Every change the interface makes, tried on a tree while something else uses it.
struct Change {
  const char* sName;
  std::function<kal_status(const Tree&, kal_node* child)> change;
};

std::vector<Change> changes() {
  return {
      {"TextSet",
       [](const Tree& tree, kal_node* child) {
         return kal_item_text_set(tree.get(), kal_node_item(child), KAL_FIELD_NAME,
                                  units(u"changed"), 7);
       }},
      {"AddTexts",
       [](const Tree& tree, kal_node*) {
         kal_node* added = nullptr;
         return kal_node_add_texts(tree.get(), tree.root(), units(u"added"), 5, nullptr, 0, nullptr,
                                   0, &added);
       }},
      {"AddItem",
       [](const Tree& tree, kal_node* child) {
         kal_node* added = nullptr;
         return kal_node_add_item(tree.get(), child, tree.get(), kal_node_item(child), &added);
       }},
      {"ChildAdd",
       [](const Tree& tree, kal_node* child) {
         kal_node* added = nullptr;
         return kal_node_child_add(tree.get(), tree.root(), units(u"added"), 5, tree.get(),
                                   kal_node_item(child), &added);
       }},
      {"ChildRemove",
       [](const Tree& tree, kal_node*) {
         int32_t boRemoved = 0;
         return kal_node_child_remove(tree.get(), tree.root(), units(u"watched"), 7, &boRemoved);
       }},
      {"ChildMove",
       [](const Tree& tree, kal_node*) {
         return kal_node_child_move(tree.get(), tree.root(), units(u"watched"), 7, tree.root(),
                                    units(u"renamed"), 7);
       }},
      {"ReadFile",
       [](const Tree& tree, kal_node*) {
         int32_t boResult = 0;
         return kal_node_read_file(tree.get(), tree.root(), "/nonexistent", 12, &boResult);
       }},
  };
}

class NativeBusyTreeTest : public ::testing::TestWithParam<Change> {};

TEST_P(NativeBusyTreeTest, ChangeWhileAReaderOrAWriterLivesIsRefusedAndChangesNothing) {
  Tree tree;
  kal_node* child = childAdd(tree, tree.root(), u"watched", u"name");
  const std::string document = written(tree, tree.root());
  const std::string sBefore = picture(tree.root());

  kal_writer* writer = nullptr;
  ASSERT_EQ(kal_writer_create(tree.get(), tree.root(), &writer), KAL_STATUS_OK);
  EXPECT_EQ(GetParam().change(tree, child), KAL_STATUS_TREE_BUSY);
  EXPECT_NE(kal::test::lastMessage().find("stream"), std::string::npos);
  kal_writer_destroy(writer);

  kal_reader* reader = readerFed(tree, document);
  EXPECT_EQ(GetParam().change(tree, child), KAL_STATUS_TREE_BUSY);
  // Reading stays allowed, and sees the tree as it was.
  EXPECT_EQ(textGet(kal_node_item(child), KAL_FIELD_NAME, tree.get()), u"name");
  EXPECT_EQ(picture(tree.root()), sBefore);
  kal_read_result result{};
  ASSERT_EQ(kal_reader_finish(reader, &result), KAL_STATUS_OK);
  EXPECT_EQ(GetParam().change(tree, child), KAL_STATUS_TREE_BUSY);
  kal_reader_destroy(reader);

  EXPECT_EQ(picture(tree.root()), sBefore);
  // Once both are gone, the tree takes changes again.
  EXPECT_NE(GetParam().change(tree, child), KAL_STATUS_TREE_BUSY);
}

// The callback of a children visit is a call on the tree: a change from it is refused.
TEST_P(NativeBusyTreeTest, ChangeFromAChildrenVisitIsRefused) {
  Tree tree;
  kal_node* child = childAdd(tree, tree.root(), u"watched", u"name");
  const std::string sBefore = picture(tree.root());
  struct Visit {
    const Tree* pTree;
    const Change* pChange;
    std::vector<kal_status> results;
  } visit{&tree, &GetParam(), {}};
  ASSERT_EQ(kal_node_children_visit(
                tree.get(), tree.root(),
                [](void* context, const uint16_t*, int32_t, kal_node* visited) {
                  auto& self = *static_cast<Visit*>(context);
                  self.results.push_back(self.pChange->change(*self.pTree, visited));
                  return 0;
                },
                &visit),
            KAL_STATUS_OK);
  EXPECT_EQ(visit.results, std::vector<kal_status>{KAL_STATUS_TREE_BUSY});
  EXPECT_EQ(picture(tree.root()), sBefore);
  EXPECT_NE(GetParam().change(tree, child), KAL_STATUS_TREE_BUSY);
}

INSTANTIATE_TEST_SUITE_P(Changes, NativeBusyTreeTest, ::testing::ValuesIn(changes()),
                         [](const auto& info) { return std::string(info.param.sName); });

TEST(NativeTreeStateTest, ReadersAndWritersRefuseEachOtherAndWritersShare) {
  Tree tree;
  kal_writer* first = nullptr;
  kal_writer* second = nullptr;
  kal_reader* reader = nullptr;
  ASSERT_EQ(kal_writer_create(tree.get(), tree.root(), &first), KAL_STATUS_OK);
  ASSERT_EQ(kal_writer_create(tree.get(), tree.root(), &second), KAL_STATUS_OK);
  EXPECT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &reader), KAL_STATUS_TREE_BUSY);
  kal_writer_destroy(first);
  EXPECT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &reader), KAL_STATUS_TREE_BUSY);
  kal_writer_destroy(second);
  ASSERT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &reader), KAL_STATUS_OK);
  kal_reader* another = nullptr;
  EXPECT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &another), KAL_STATUS_TREE_BUSY);
  EXPECT_EQ(kal_writer_create(tree.get(), tree.root(), &first), KAL_STATUS_TREE_BUSY);
  kal_reader_destroy(reader);
  ASSERT_EQ(kal_writer_create(tree.get(), tree.root(), &first), KAL_STATUS_OK);
  kal_writer_destroy(first);
}

// The merge is counted when it happens, not when the reader goes: between the finish and the
// destruction finds see what it merged and a walk begun before it has ended.
TEST(NativeTreeStateTest, TheMergeCountsAsAChangeWhenItHappens) {
  Tree source;
  childAdd(source, source.root(), u"old");
  childAdd(source, source.root(), u"merged");
  const std::string document = written(source, source.root());
  Tree tree;
  childAdd(tree, tree.root(), u"old");
  childAdd(tree, tree.root(), u"other");
  kal_node* found = nullptr;
  ASSERT_EQ(kal_node_find(tree.get(), tree.root(), units(u"merged"), 6, &found), KAL_STATUS_OK);
  ASSERT_EQ(found, nullptr);  // the index now holds the whole tree

  kal_reader* reader = readerFed(tree, document);
  kal_walk* walk = nullptr;
  ASSERT_EQ(kal_walk_create(tree.get(), tree.root(), 1, &walk), KAL_STATUS_OK);
  kal_node* nodes[1];
  uint16_t texts[64];
  int32_t lengths[2];
  int32_t count = 0;
  ASSERT_EQ(kal_walk_next(walk, nodes, 1, texts, 64, lengths, &count), KAL_STATUS_OK);
  kal_read_result result{};
  ASSERT_EQ(kal_reader_finish(reader, &result), KAL_STATUS_OK);
  ASSERT_EQ(result.status, 0);

  EXPECT_EQ(kal_walk_next(walk, nodes, 1, texts, 64, lengths, &count), KAL_STATUS_TREE_CHANGED);
  ASSERT_EQ(kal_node_find(tree.get(), tree.root(), units(u"merged"), 6, &found), KAL_STATUS_OK);
  EXPECT_NE(found, nullptr);
  kal_walk_destroy(walk);
  kal_reader_destroy(reader);
}

// Eight threads find, walk and read texts of one tree at once while it is unchanged: the
// identifier index is built once and shared. (The thread stage runs this under TSan.)
// `sPrefix` with `count` times `unit` after it.
std::u16string idOf(std::u16string_view sPrefix, std::size_t count, char16_t unit) {
  std::u16string sId(sPrefix);
  sId.append(count, unit);
  return sId;
}

TEST(NativeThreadTest, ManyThreadsReadOneTreeAtOnce) {
  Tree tree;
  for (std::size_t i = 0; i < 300; ++i) {
    kal_node* child = childAdd(tree, tree.root(), idOf(u"n", i, u'x'));
    childAdd(tree, child, idOf(u"leaf", i, u'y'));
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const std::u16string sId = idOf(u"leaf", static_cast<std::size_t>((i * 7 + t) % 300), u'y');
        kal_node* found = nullptr;
        if (kal_node_find(tree.get(), tree.root(), units(sId), static_cast<int32_t>(sId.size()),
                          &found) != KAL_STATUS_OK ||
            found == nullptr || textGet(kal_node_item(found), KAL_FIELD_ID, tree.get()) != sId) {
          ++failures;
          continue;
        }
        // The parent table, built by whichever thread asks first.
        kal_node* parent = nullptr;
        if (kal_node_parent(tree.get(), found, &parent) != KAL_STATUS_OK || parent == nullptr ||
            parent == tree.root()) {
          ++failures;
        }
      }
      kal_walk* walk = nullptr;
      kal_node* nodes[64];
      uint16_t texts[4096];
      int32_t lengths[128];
      int32_t count = 0;
      int walked = 0;
      if (kal_walk_create(tree.get(), tree.root(), 0, &walk) == KAL_STATUS_OK) {
        while (kal_walk_next(walk, nodes, 64, texts, 4096, lengths, &count) == KAL_STATUS_OK &&
               count > 0) {
          walked += count;
        }
        kal_walk_destroy(walk);
      }
      if (walked != 600) {
        ++failures;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(failures.load(), 0);
}

// One thread adds and removes while three read: every call either runs or is refused with
// KAL_STATUS_TREE_BUSY, and the tree ends as the changes that ran made it.
TEST(NativeThreadTest, AChangeRacingReadersIsRefusedOrRunsAlone) {
  Tree tree;
  kal_node* kept = childAdd(tree, tree.root(), u"kept", u"name");
  std::atomic<bool> boDone{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!boDone.load()) {
        kal_node* found = nullptr;
        const kal_status status = kal_node_find(tree.get(), tree.root(), units(u"kept"), 4, &found);
        if ((status == KAL_STATUS_OK && found != kept) ||
            (status != KAL_STATUS_OK && status != KAL_STATUS_TREE_BUSY)) {
          ++wrong;
        }
        int32_t count = 0;
        int64_t units = 0;
        const kal_status counted = kal_node_children_count(tree.get(), tree.root(), &count, &units);
        if (counted != KAL_STATUS_OK && counted != KAL_STATUS_TREE_BUSY) {
          ++wrong;
        }
        std::this_thread::yield();
      }
    });
  }
  // Each change is tried until it is admitted: the readers leave gaps between their calls.
  int refused = 0;
  for (int i = 0; i < 200; ++i) {
    kal_node* child = nullptr;
    kal_status status = KAL_STATUS_TREE_BUSY;
    while ((status = kal_node_add_texts(tree.get(), tree.root(), units(u"churn"), 5, nullptr, 0,
                                        nullptr, 0, &child)) == KAL_STATUS_TREE_BUSY) {
      ++refused;
    }
    int32_t boRemoved = 0;
    while ((status = kal_node_child_remove(tree.get(), tree.root(), units(u"churn"), 5,
                                           &boRemoved)) == KAL_STATUS_TREE_BUSY) {
      ++refused;
    }
    if (status != KAL_STATUS_OK || boRemoved != 1) {
      ++wrong;
    }
  }
  boDone = true;
  for (std::thread& thread : readers) {
    thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(textGet(kal_node_item(kept), KAL_FIELD_NAME, tree.get()), u"name");
  int32_t count = 0;
  int64_t keyUnits = 0;
  ASSERT_EQ(kal_node_children_count(tree.get(), tree.root(), &count, &keyUnits), KAL_STATUS_OK);
  EXPECT_EQ(count, 1);
}

}  // namespace
