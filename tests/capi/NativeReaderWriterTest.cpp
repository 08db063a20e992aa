// Loads and saves without callbacks: a reader fed by the host with its full result and
// limits, a writer handing out blocks, and the tree refusing changes for as long as either
// lives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KalDefinitionNative.h"
#include "NativeCall.h"
#include "support/TreePicture.h"

namespace {

using kal::test::childAdd;
using kal::test::Tree;
using kal::test::units;
using kal::test::written;

// Reads the record directly and changes nothing, so it can also be taken while a reader still
// holds the tree.
std::string picture(kal_node* node) {
  return kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(node));
}

const uint8_t* bytesOf(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// Tries a change for the sake of its status, to tell whether the tree is held. When it succeeds,
// the node's name really is x afterwards, so pictures have to be compared before that.
kal_status textSet(const Tree& tree, kal_node* node) {
  return kal_item_text_set(tree.get(), kal_node_item(node), KAL_FIELD_NAME, units(u"x"), 1);
}

TEST(NativeReaderTest, FedInPiecesReadsTheDocumentAndHoldsTheTreeUntilDestroyed) {
  Tree source;
  // Letter i % 26 and i / 26 times a z keep the 2000 keys apart: 27 gives child-Bz. The document
  // becomes far longer than one piece, so cuts fall wherever they may.
  for (int i = 0; i < 2000; ++i) {
    childAdd(source, source.root(),
             u"child-" + std::u16string(1, char16_t(u'A' + i % 26)) +
                 std::u16string(static_cast<std::size_t>(i / 26), u'z'));
  }
  const std::string document = written(source, source.root());
  Tree target;
  const long long before = kal_records_live_count();
  kal_reader* reader = nullptr;
  ASSERT_EQ(kal_reader_create(target.get(), target.root(), nullptr, &reader), KAL_STATUS_OK);
  EXPECT_EQ(kal_records_live_count(), before + 1);
  for (std::size_t at = 0; at < document.size(); at += 1000) {
    int32_t boMore = 0;
    const auto count = static_cast<int32_t>(std::min<std::size_t>(1000, document.size() - at));
    ASSERT_EQ(kal_reader_feed(reader, bytesOf(document) + at, count, &boMore), KAL_STATUS_OK);
    // Still 1 after the last piece. More input is accepted until the host calls finish, which is
    // what marks the end of the document.
    EXPECT_EQ(boMore, 1);
    EXPECT_EQ(textSet(target, target.root()), KAL_STATUS_TREE_BUSY);
  }
  kal_read_result result{};
  ASSERT_EQ(kal_reader_finish(reader, &result), KAL_STATUS_OK);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.messageLength, 0);
  EXPECT_EQ(picture(target.root()), picture(source.root()));
  // Finishing does not release the tree, even after a full success; only destroying the reader
  // does. A host that forgets the destroy can no longer change its tree.
  EXPECT_EQ(textSet(target, target.root()), KAL_STATUS_TREE_BUSY);
  kal_reader_destroy(reader);
  EXPECT_EQ(kal_records_live_count(), before);
  EXPECT_EQ(textSet(target, target.root()), KAL_STATUS_OK);
}

TEST(NativeReaderTest, RefusedInputGivesItsPlaceAndMessageAndChangesNothing) {
  const std::string document =
      "<definition>\n  <node id=\"a\"/>\n  <node id=\"a\"/>\n</definition>";
  Tree tree;
  childAdd(tree, tree.root(), u"kept");
  const std::string sBefore = picture(tree.root());
  // Feeds the same document byte by byte and then whole, expecting the same place and message. The
  // second round needs the first reader destroyed and the tree unchanged.
  for (const std::size_t piece : {std::size_t{1}, document.size()}) {
    kal_reader* reader = nullptr;
    ASSERT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &reader), KAL_STATUS_OK);
    kal_read_result result{};
    int32_t boMore = 1;
    // Stops as soon as the reader wants no more, which can be before the end of the text. Pieces
    // of one byte or of the whole document never reach past the end, so no shorter last piece is
    // needed.
    for (std::size_t at = 0; at < document.size() && boMore != 0; at += piece) {
      ASSERT_EQ(
          kal_reader_feed(reader, bytesOf(document) + at, static_cast<int32_t>(piece), &boMore),
          KAL_STATUS_OK);
    }
    ASSERT_EQ(kal_reader_finish(reader, &result), KAL_STATUS_OK);
    EXPECT_EQ(result.status, KAL_READ_DUPLICATE_KEY);
    EXPECT_EQ(std::vector<int64_t>({result.line, result.column, result.offset}),
              std::vector<int64_t>({3, 3, 32}));
    EXPECT_EQ(std::string(result.message, static_cast<std::size_t>(result.messageLength)),
              "duplicate key 'a'");
    kal_reader_destroy(reader);
  }
  // The first a was well formed and came before the refusal, yet it is not in the tree either: a
  // load takes effect as a whole or not at all.
  EXPECT_EQ(picture(tree.root()), sBefore);
}

// The column is in UTF-16 code units, as the host's texts count them.
TEST(NativeReaderTest, RefusalsColumnCountsUtf16Units) {
  const std::string document = "<definition id=\"\xF0\x9F\x98\x80\x01\"/>";
  Tree tree;
  kal_reader* reader = nullptr;
  ASSERT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &reader), KAL_STATUS_OK);
  int32_t boMore = 1;
  ASSERT_EQ(
      kal_reader_feed(reader, bytesOf(document), static_cast<int32_t>(document.size()), &boMore),
      KAL_STATUS_OK);
  kal_read_result result{};
  ASSERT_EQ(kal_reader_finish(reader, &result), KAL_STATUS_OK);
  // Sixteen characters precede the emoji, which takes four bytes but two UTF-16 units. The control
  // character after it is thus at offset 16 + 4 = 20 and at column 16 + 2 + 1 = 19.
  EXPECT_EQ(std::vector<int64_t>({result.line, result.column, result.offset}),
            std::vector<int64_t>({1, 19, 20}));
  kal_reader_destroy(reader);
}

TEST(NativeReaderTest, LimitsRefuseTheInputPastThem) {
  const std::string document = "<definition><node id=\"a\"/></definition>";
  // Only the depth is limited here. With 0 the root element is still accepted and its first child
  // is not, so the refusal is at offset 12, right after the opening tag.
  const kal_read_limits limits{
      .inputBytesMax = -1, .textBytesMax = -1, .depthMax = 0, .nodesMax = -1};
  Tree tree;
  kal_reader* reader = nullptr;
  ASSERT_EQ(kal_reader_create(tree.get(), tree.root(), &limits, &reader), KAL_STATUS_OK);
  int32_t boMore = 1;
  ASSERT_EQ(
      kal_reader_feed(reader, bytesOf(document), static_cast<int32_t>(document.size()), &boMore),
      KAL_STATUS_OK);
  // The feed itself succeeds; 0 here is how the host learns that it can stop sending. The reason
  // is given only by finish.
  EXPECT_EQ(boMore, 0);
  kal_read_result result{};
  ASSERT_EQ(kal_reader_finish(reader, &result), KAL_STATUS_OK);
  EXPECT_EQ(result.status, KAL_READ_INPUT_LIMIT);
  EXPECT_EQ(result.offset, 12);
  kal_reader_destroy(reader);
}

TEST(NativeReaderTest, AReaderCannotStartOnABusyTree) {
  Tree tree;
  kal_writer* writer = nullptr;
  ASSERT_EQ(kal_writer_create(tree.get(), tree.root(), &writer), KAL_STATUS_OK);
  kal_reader* reader = nullptr;
  // A writer holds the tree just as a reader does. The refused create leaves nothing behind that
  // would block the next one, which succeeds once the writer is destroyed.
  EXPECT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &reader), KAL_STATUS_TREE_BUSY);
  kal_writer_destroy(writer);
  int32_t boMore = 0;
  ASSERT_EQ(kal_reader_create(tree.get(), tree.root(), nullptr, &reader), KAL_STATUS_OK);
  // A null buffer with a negative count is refused as a bad call. It gets the general failure and
  // not the status kept for null texts.
  EXPECT_EQ(kal_reader_feed(reader, nullptr, -1, &boMore), KAL_STATUS_OTHER);
  kal_reader_destroy(reader);
  // Destroying null has to be harmless, so that a host can clean up without checking whether a
  // create succeeded.
  kal_reader_destroy(nullptr);
  kal_writer_destroy(nullptr);
}

// A writer given up half-way holds the tree until it is destroyed, and then nothing more.
TEST(NativeWriterTest, BlocksAreTheStreamDocumentAndTheTreeIsHeldBetweenThem) {
  Tree tree;
  // Each & is written as five bytes, &amp;, so one name becomes 300000 bytes and the eight
  // together 2400000. A block of at most 64 KiB can therefore hold only a small part of the
  // document.
  const std::u16string sName(60000, u'&');
  for (int i = 0; i < 8; ++i) {
    childAdd(tree, tree.root(), u"child-" + std::u16string(1, char16_t(u'A' + i)), sName);
  }
  kal_writer* writer = nullptr;
  ASSERT_EQ(kal_writer_create(tree.get(), tree.root(), &writer), KAL_STATUS_OK);
  const uint8_t* bytes = nullptr;
  int32_t count = 0;
  ASSERT_EQ(kal_writer_next(writer, &bytes, &count), KAL_STATUS_OK);
  EXPECT_GT(count, 0);
  EXPECT_LE(count, 64 * 1024);
  EXPECT_EQ(textSet(tree, tree.root()), KAL_STATUS_TREE_BUSY);
  kal_writer_destroy(writer);
  EXPECT_EQ(textSet(tree, tree.root()), KAL_STATUS_OK);
  // A full save must work after the abandoned one and give the whole document, not what was left
  // over. The bound counts only the names, so it holds whatever the markup adds.
  EXPECT_GT(written(tree, tree.root()).size(), 8u * 300000);
}

}  // namespace
