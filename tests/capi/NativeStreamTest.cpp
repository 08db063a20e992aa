// Loads and saves through host stream callbacks: refills of the sizes the host delivers,
// writes in blocks of 1024, a stream that cannot be written, and callbacks that fail or
// break their contract, each leaving the node as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "support/TreePicture.h"

namespace {

using kal::test::childAdd;
using kal::test::length;
using kal::test::textGet;
using kal::test::Tree;
using kal::test::units;

// A host stream: reads deliver `content` in the scripted counts (then what is left, in
// blocks of 1024); writes append to `written`. Any call numbered `failAt` fails.
struct HostStream {
  std::string content{};
  // Entry i is the count for read number i, starting at 0; a count outside 0 to capacity makes
  // that read misreport on purpose.
  std::vector<int32_t> readCounts{};
  std::size_t position = 0;
  std::size_t reads = 0;
  bool boWritable = true;
  std::vector<int32_t> writes{};
  std::string written{};
  std::size_t calls = 0;
  // Compared with a count that is raised first, so 1 means the first call and the default 0
  // matches none.
  std::size_t failAt = 0;

  // Reads and writes share this count. It matches once, so a call made after the failed one would
  // succeed and be recorded, which lets the tests notice it.
  bool boFails() { return ++calls == failAt; }

  // Delivers the smallest of the scripted count, the capacity and what is left. Once the content
  // is used up the count is 0, which is how the end of the stream is told; a nonzero return value
  // reports failure instead.
  static int32_t read(void* context, uint8_t* buffer, int32_t capacity, int32_t* count) {
    auto& self = *static_cast<HostStream*>(context);
    if (self.boFails()) {
      return 1;
    }
    int32_t wanted = self.reads < self.readCounts.size() ? self.readCounts[self.reads] : capacity;
    ++self.reads;
    // The buffer is left untouched here: only the count reported is wrong, so nothing is written
    // outside the block.
    if (wanted > capacity || wanted < 0) {
      *count = wanted;  // breaks the contract
      return 0;
    }
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(wanted),
                                         self.content.size() - self.position);
    std::memcpy(buffer, self.content.data() + self.position, n);
    self.position += n;
    *count = static_cast<int32_t>(n);
    return 0;
  }
  // Not counted by boFails, so in a save failAt numbers the writes alone.
  static int32_t writable(void* context, int32_t* boWritable) {
    auto& self = *static_cast<HostStream*>(context);
    *boWritable = self.boWritable ? 1 : 0;
    return 0;
  }
  static int32_t write(void* context, const uint8_t* bytes, int32_t count) {
    auto& self = *static_cast<HostStream*>(context);
    if (self.boFails()) {
      return 1;
    }
    // Recorded after the failure check, so writes holds only the blocks that were accepted.
    self.writes.push_back(count);
    self.written.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return 0;
  }
};

std::string picture(kal_node* node) {
  return kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(node));
}

// A tree whose document is `children` times about 120 bytes long.
void vTreeFill(const Tree& tree, int children) {
  const std::u16string sName(90, u'n');
  // The keys stay distinct past Z, because the characters just run on: with 30 children the last
  // four are [, \, ] and ^.
  for (int i = 0; i < children; ++i) {
    childAdd(tree, tree.root(), u"child-" + std::u16string(1, static_cast<char16_t>(u'A' + i)),
             sName);
  }
}

// Returns the flag the call gave, not its status, which is checked here. The flag starts at -1,
// neither of the two answers 0 and 1, so a call that left it alone cannot pass for either.
int32_t save(const Tree& tree, HostStream& stream, kal_status expected = KAL_STATUS_OK) {
  int32_t boResult = -1;
  EXPECT_EQ(kal_node_write_stream(tree.get(), tree.root(), &HostStream::writable,
                                  &HostStream::write, &stream, &boResult),
            expected);
  return boResult;
}

int32_t load(const Tree& tree, HostStream& stream, kal_status expected = KAL_STATUS_OK) {
  int32_t boResult = -1;
  EXPECT_EQ(kal_node_read_stream(tree.get(), tree.root(), &HostStream::read, &stream, &boResult),
            expected);
  return boResult;
}

TEST(NativeStreamTest, SaveWritesWholeBlocksThenTheRestAndLoadsBack) {
  Tree tree;
  vTreeFill(tree, 20);
  HostStream stream;
  EXPECT_EQ(save(tree, stream), 1);
  // Makes sure that at least two whole blocks were written, so that the loop below has something
  // to check.
  ASSERT_GT(stream.written.size(), 2048u);
  const std::size_t whole = stream.written.size() / 1024;
  // A document of 2600 bytes, for example, gives whole = 2 and three writes: 1024, 1024 and 552.
  ASSERT_EQ(stream.writes.size(), whole + 1);
  for (std::size_t i = 0; i < whole; ++i) {
    EXPECT_EQ(stream.writes[i], 1024);
  }
  EXPECT_EQ(stream.writes.back(), static_cast<int32_t>(stream.written.size() % 1024));

  // Short refills do not end the stream: only a read of 0 bytes does.
  HostStream input{.content = stream.written, .readCounts = {300, 7, 1024, 1}};
  Tree loaded;
  // The script covers 300 + 7 + 1024 + 1 = 1332 bytes. The document is longer than 2048, so
  // reading has to go on after the refill of a single byte.
  EXPECT_EQ(load(loaded, input), 1);
  EXPECT_EQ(picture(loaded.root()), picture(tree.root()));
}

// The block is refused; the 1023 bytes before it reach the stream only through the
// writer's closing flush, which does not ask.
TEST(NativeStreamTest, StreamThatCannotBeWrittenTakesNoBlock) {
  Tree tree;
  vTreeFill(tree, 20);
  HostStream stream{.boWritable = false};
  // A stream that cannot be written is not an error status: the call returns OK and the flag is 0.
  EXPECT_EQ(save(tree, stream), 0);
  EXPECT_EQ(stream.writes, std::vector<int32_t>{1023});
}

TEST(NativeStreamTest, EmptyStreamIsRefused) {
  Tree tree;
  HostStream stream;
  // The very first read delivers 0 bytes. As above, the refusal shows in the flag while the status
  // stays OK.
  EXPECT_EQ(load(tree, stream), 0);
}

// The parameter is the number, from 1, of the callback call that fails.
class NativeStreamFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NativeStreamFailureTest, FailingWriteEndsTheSave) {
  Tree tree;
  // The names alone take 2700 bytes, so there are at least three writes and the third can fail.
  vTreeFill(tree, 30);
  HostStream stream{.failAt = GetParam()};
  save(tree, stream, KAL_STATUS_CALLBACK_FAILED);
  // Every write before the failing one was accepted and none was tried after it; a later one would
  // have been recorded.
  EXPECT_EQ(stream.writes.size(), GetParam() - 1);
}

TEST_P(NativeStreamFailureTest, FailingReadEndsTheLoadAndLeavesTheNode) {
  Tree tree;
  vTreeFill(tree, 30);
  HostStream saved;
  save(tree, saved);
  Tree target;
  // A child the saved document does not have, so that a load that replaced or merged anything
  // would show in the picture.
  childAdd(target, target.root(), u"kept");
  const std::string sBefore = picture(target.root());
  // With failAt 2 or 3 the reader has already been given the start of a valid document, and even
  // that must leave no trace.
  HostStream stream{.content = saved.written, .failAt = GetParam()};
  load(target, stream, KAL_STATUS_CALLBACK_FAILED);
  EXPECT_EQ(picture(target.root()), sBefore);
}

INSTANTIATE_TEST_SUITE_P(AtCall, NativeStreamFailureTest, ::testing::Values(1u, 2u, 3u));

TEST(NativeStreamTest, ReadCountBeyondTheBlockIsRefused) {
  // One more than the block of 1024, and a negative count: the values just outside the range on
  // either side.
  for (const int32_t count : {1025, -1}) {
    Tree tree;
    HostStream stream{.content = std::string(2000, ' '), .readCounts = {count}};
    load(tree, stream, KAL_STATUS_OTHER);
    // The message has to name the count the callback reported.
    EXPECT_NE(kal::test::lastMessage().find(std::to_string(count)), std::string::npos);
  }
}

TEST(NativeStreamTest, MissingCallbackIsRefused) {
  Tree tree;
  int32_t boResult = -1;
  EXPECT_EQ(kal_node_read_stream(tree.get(), tree.root(), nullptr, nullptr, &boResult),
            KAL_STATUS_OTHER);
  // Having one of the two callbacks is not enough: the writable query is given, the write is
  // missing.
  EXPECT_EQ(kal_node_write_stream(tree.get(), tree.root(), &HostStream::writable, nullptr, nullptr,
                                  &boResult),
            KAL_STATUS_OTHER);
}

// Changes a callback makes to the tree its stream load or save runs on.
struct ReentrantChange {
  const char* sName;
  // Gets the tree and its child "watched", and returns the status of the attempted change, so that
  // the test can tell a busy tree from other outcomes.
  std::function<kal_status(const Tree&, kal_node* child)> change;
};

std::vector<ReentrantChange> reentrantChanges() {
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
         return kal_node_add_item(tree.get(), child, kal_node_item(child), &added);
       }},
      {"ChildAdd",
       [](const Tree& tree, kal_node* child) {
         kal_node* added = nullptr;
         return kal_node_child_add(tree.get(), tree.root(), units(u"added"), 5,
                                   kal_node_item(child), &added);
       }},
      {"ChildRemove",
       [](const Tree& tree, kal_node*) {
         int32_t boRemoved = 0;
         // The key is that of a child which exists, so a refusal cannot be mistaken for a missing
         // key.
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
         // The file does not exist. Getting TREE_BUSY from this call therefore shows that the busy
         // tree is noticed before the missing file is reported.
         return kal_node_read_file(tree.get(), tree.root(), "/nonexistent", 12, &boResult);
       }},
  };
}

// A host stream whose every callback first tries the change, keeping what it got, and reads
// the child's name, which must stay as it was.
struct ReentrantStream : HostStream {
  // The three pointers have to be set before the stream is used, since vTry follows them without a
  // check. They are borrowed: the tree and the change must outlive the calls.
  const Tree* pTree = nullptr;
  kal_node* child = nullptr;
  const ReentrantChange* pChange = nullptr;
  std::vector<kal_status> results{};
  std::vector<std::u16string> names{};

  // The change comes first and the name is read right after it, so a change that got through would
  // show in names at once. It also shows that texts can be read while the tree is busy.
  void vTry() {
    results.push_back(pChange->change(*pTree, child));
    names.push_back(textGet(kal_node_item(child), KAL_FIELD_NAME));
  }
  // Hides the function of the same name in HostStream, so the test has to pass this one by its
  // full name, with a ReentrantStream as the context.
  static int32_t read(void* context, uint8_t* buffer, int32_t capacity, int32_t* count) {
    auto* pSelf = static_cast<ReentrantStream*>(context);
    pSelf->vTry();
    // The pointer is turned into a HostStream pointer before it becomes void again, because that
    // is the type the base function casts the context back to.
    return HostStream::read(static_cast<HostStream*>(pSelf), buffer, capacity, count);
  }
  static int32_t write(void* context, const uint8_t* bytes, int32_t count) {
    auto* pSelf = static_cast<ReentrantStream*>(context);
    pSelf->vTry();
    return HostStream::write(static_cast<HostStream*>(pSelf), bytes, count);
  }
};

class NativeReentrancyTest : public ::testing::TestWithParam<ReentrantChange> {};

TEST_P(NativeReentrancyTest, ChangeFromAStreamCallbackIsRefusedAndChangesNothing) {
  Tree tree;
  // Enough content for several blocks, so that the change is tried in more than one callback.
  vTreeFill(tree, 30);
  kal_node* child = childAdd(tree, tree.root(), u"watched", u"name");
  const std::string sBefore = picture(tree.root());

  ReentrantStream saving;
  saving.pTree = &tree;
  saving.child = child;
  saving.pChange = &GetParam();
  int32_t boResult = 0;
  ASSERT_EQ(kal_node_write_stream(tree.get(), tree.root(), &HostStream::writable,
                                  &ReentrantStream::write, &saving, &boResult),
            KAL_STATUS_OK);
  EXPECT_EQ(boResult, 1);

  ReentrantStream loading;
  // The tree is loaded from its own document, so that a load that succeeds still leaves the
  // picture as it was and any difference comes from a change that got through.
  loading.content = saving.written;
  loading.pTree = &tree;
  loading.child = child;
  loading.pChange = &GetParam();
  ASSERT_EQ(
      kal_node_read_stream(tree.get(), tree.root(), &ReentrantStream::read, &loading, &boResult),
      KAL_STATUS_OK);
  EXPECT_EQ(boResult, 1);

  for (const ReentrantStream* pStream : {&saving, &loading}) {
    // Without a recorded attempt the loops below would pass without checking anything.
    ASSERT_FALSE(pStream->results.empty());
    for (const kal_status status : pStream->results) {
      EXPECT_EQ(status, KAL_STATUS_TREE_BUSY);
    }
    for (const std::u16string& sName : pStream->names) {
      EXPECT_EQ(sName, u"name");
    }
  }
  // The message comes from a change refused inside a callback; the stream call that succeeded
  // afterwards has not replaced it.
  EXPECT_NE(kal::test::lastMessage().find("stream"), std::string::npos);
  EXPECT_EQ(picture(tree.root()), sBefore);
  // Once the stream calls have ended, the tree takes changes again.
  EXPECT_NE(GetParam().change(tree, child), KAL_STATUS_TREE_BUSY);
}

// The names become parts of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Changes, NativeReentrancyTest, ::testing::ValuesIn(reentrantChanges()),
                         [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
