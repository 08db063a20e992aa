// Loads and saves through host stream callbacks: refills of the sizes the host delivers,
// writes in blocks of 1024, a stream that cannot be written, and callbacks that fail or
// break their contract, each leaving the node as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "support/TreePicture.h"

namespace {

using kal::test::childAdd;
using kal::test::Tree;

// A host stream: reads deliver `content` in the scripted counts (then what is left, in
// blocks of 1024); writes append to `written`. Any call numbered `failAt` fails.
struct HostStream {
  std::string content{};
  std::vector<int32_t> readCounts{};
  std::size_t position = 0;
  std::size_t reads = 0;
  bool boWritable = true;
  std::vector<int32_t> writes{};
  std::string written{};
  std::size_t calls = 0;
  std::size_t failAt = 0;

  bool boFails() { return ++calls == failAt; }

  static int32_t read(void* context, uint8_t* buffer, int32_t capacity, int32_t* count) {
    auto& self = *static_cast<HostStream*>(context);
    if (self.boFails()) {
      return 1;
    }
    int32_t wanted = self.reads < self.readCounts.size() ? self.readCounts[self.reads] : capacity;
    ++self.reads;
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
    self.writes.push_back(count);
    self.written.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return 0;
  }
};

std::string picture(kal_node* node) {
  return kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(node));
}

// A tree whose document is `children` times about 120 bytes long.
void vTreeFill(kal_node* root, int children) {
  const std::u16string sName(90, u'n');
  for (int i = 0; i < children; ++i) {
    childAdd(root, u"child-" + std::u16string(1, static_cast<char16_t>(u'A' + i)), sName);
  }
}

int32_t save(kal_node* node, HostStream& stream, kal_status expected = KAL_STATUS_OK) {
  int32_t boResult = -1;
  EXPECT_EQ(
      kal_node_write_stream(node, &HostStream::writable, &HostStream::write, &stream, &boResult),
      expected);
  return boResult;
}

int32_t load(kal_node* node, HostStream& stream, kal_status expected = KAL_STATUS_OK) {
  int32_t boResult = -1;
  EXPECT_EQ(kal_node_read_stream(node, &HostStream::read, &stream, &boResult), expected);
  return boResult;
}

TEST(NativeStreamTest, SaveWritesWholeBlocksThenTheRestAndLoadsBack) {
  Tree tree;
  vTreeFill(tree.root(), 20);
  HostStream stream;
  EXPECT_EQ(save(tree.root(), stream), 1);
  ASSERT_GT(stream.written.size(), 2048u);
  const std::size_t whole = stream.written.size() / 1024;
  ASSERT_EQ(stream.writes.size(), whole + 1);
  for (std::size_t i = 0; i < whole; ++i) {
    EXPECT_EQ(stream.writes[i], 1024);
  }
  EXPECT_EQ(stream.writes.back(), static_cast<int32_t>(stream.written.size() % 1024));

  // Short refills do not end the stream: only a read of 0 bytes does.
  HostStream input{.content = stream.written, .readCounts = {300, 7, 1024, 1}};
  Tree loaded;
  EXPECT_EQ(load(loaded.root(), input), 1);
  EXPECT_EQ(picture(loaded.root()), picture(tree.root()));
}

// The block is refused; the 1023 bytes before it reach the stream only through the
// writer's closing flush, which does not ask.
TEST(NativeStreamTest, StreamThatCannotBeWrittenTakesNoBlock) {
  Tree tree;
  vTreeFill(tree.root(), 20);
  HostStream stream{.boWritable = false};
  EXPECT_EQ(save(tree.root(), stream), 0);
  EXPECT_EQ(stream.writes, std::vector<int32_t>{1023});
}

TEST(NativeStreamTest, EmptyStreamIsRefused) {
  Tree tree;
  HostStream stream;
  EXPECT_EQ(load(tree.root(), stream), 0);
}

class NativeStreamFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NativeStreamFailureTest, FailingWriteEndsTheSave) {
  Tree tree;
  vTreeFill(tree.root(), 30);
  HostStream stream{.failAt = GetParam()};
  save(tree.root(), stream, KAL_STATUS_CALLBACK_FAILED);
  EXPECT_EQ(stream.writes.size(), GetParam() - 1);
}

TEST_P(NativeStreamFailureTest, FailingReadEndsTheLoadAndLeavesTheNode) {
  Tree tree;
  vTreeFill(tree.root(), 30);
  HostStream saved;
  save(tree.root(), saved);
  Tree target;
  childAdd(target.root(), u"kept");
  const std::string sBefore = picture(target.root());
  HostStream stream{.content = saved.written, .failAt = GetParam()};
  load(target.root(), stream, KAL_STATUS_CALLBACK_FAILED);
  EXPECT_EQ(picture(target.root()), sBefore);
}

INSTANTIATE_TEST_SUITE_P(AtCall, NativeStreamFailureTest, ::testing::Values(1u, 2u, 3u));

TEST(NativeStreamTest, ReadCountBeyondTheBlockIsRefused) {
  for (const int32_t count : {1025, -1}) {
    Tree tree;
    HostStream stream{.content = std::string(2000, ' '), .readCounts = {count}};
    load(tree.root(), stream, KAL_STATUS_OTHER);
    EXPECT_NE(kal::test::lastMessage().find(std::to_string(count)), std::string::npos);
  }
}

TEST(NativeStreamTest, MissingCallbackIsRefused) {
  Tree tree;
  int32_t boResult = -1;
  EXPECT_EQ(kal_node_read_stream(tree.root(), nullptr, nullptr, &boResult), KAL_STATUS_OTHER);
  EXPECT_EQ(kal_node_write_stream(tree.root(), &HostStream::writable, nullptr, nullptr, &boResult),
            KAL_STATUS_OTHER);
}

}  // namespace
