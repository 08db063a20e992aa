// The stream form of the reader: it gathers the document from the stream's buffer in
// whatever blocks arrive, stops right after the document element, and lets the buffer's
// failures through.
#include <gtest/gtest.h>

#include <sstream>

#include "BlockStreamBuf.h"
#include "TreeSupport.h"
#include "support/TreePicture.h"

namespace kal::definition::test {
namespace {

using kal::test::treePicture;

const std::string kDocument =
    "<?xml version=\"1.0\"?>\n<!-- a > comment -->\n<?pi ?>\n"
    "<definition id=\"r\" name='a > b' description=\"/>\">\n"
    "  <node id=\"a\"><node id=\"a1\" name=\"&lt;/node>\"/></node>\n"
    "  <node id=\"b\"/>\n"
    "</definition>";

class BlockSizeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BlockSizeTest, StopsRightAfterTheDocumentAndLeavesTheRestInTheStream) {
  const std::string second = "<definition id=\"second\"/>";
  BlockStreamBuf buffer(kDocument + "\n<!-- trailing -->" + second, GetParam());
  std::istream stream(&buffer);
  Node first;
  ASSERT_TRUE(XmlDocument(first).boRead(stream));
  EXPECT_EQ(first.item().sNameGet(), "a > b");
  EXPECT_EQ(buffer.consumedGet(), kDocument.size());
  Node next;
  ASSERT_TRUE(XmlDocument(next).boRead(stream));
  EXPECT_EQ(next.item().sIdGet(), "second");
}

TEST_P(BlockSizeTest, DoesNotWaitForAStreamThatGoesOn) {
  BlockStreamBuf buffer(kDocument, GetParam(), "endless ");
  std::istream stream(&buffer);
  Node node;
  ASSERT_TRUE(XmlDocument(node).boRead(stream));
  EXPECT_EQ(buffer.consumedGet(), kDocument.size());
}

TEST_P(BlockSizeTest, StopsEarlyOnAnEndlessStreamThatIsNoDocument) {
  BlockStreamBuf buffer("", GetParam(), "no document ");
  std::istream stream(&buffer);
  Node node;
  EXPECT_FALSE(XmlDocument(node).boRead(stream));
  EXPECT_LE(buffer.consumedGet(), GetParam() + 3);  // the first bytes decide the encoding
}

TEST_P(BlockSizeTest, ReadsUtf16SplitAcrossBlocks) {
  for (const bool boBigEndian : {false, true}) {
    const std::string document = sUtf16Make(
        "<definition id=\"\xF0\x9F\x98\x80\"><node id=\"\xC3\xA9\" name=\"'>'\"/></definition>",
        boBigEndian);
    BlockStreamBuf buffer(document + sUtf16Make("<!-- after -->", boBigEndian), GetParam());
    std::istream stream(&buffer);
    Node node;
    ASSERT_TRUE(XmlDocument(node).boRead(stream));
    EXPECT_EQ(treePicture(node),
              "(4:\xF0\x9F\x98\x80"
              "0:0:(2:\xC3\xA9"
              "2:\xC3\xA9"
              "3:'>'0:))");
    EXPECT_EQ(buffer.consumedGet(), document.size());
  }
}

TEST_P(BlockSizeTest, AStreamEndingInsideTheDocumentFailsAndChangesNothing) {
  BlockStreamBuf buffer(kDocument.substr(0, kDocument.size() - 1), GetParam());
  std::istream stream(&buffer);
  Node node;
  node.item() = Item("kept", "", "");
  ReadResult result;
  EXPECT_FALSE(XmlDocument(node).boRead(stream, result));
  EXPECT_EQ(result.m_sMessage, "unexpected end of input in an end tag");
  EXPECT_EQ(node.item().sIdGet(), "kept");
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockSizeTest, ::testing::Values(1024, 7, 1),
                         [](const auto& info) { return "Of" + std::to_string(info.param); });

// Linear in the input: one long value in small blocks must not rescan what it gathered.
TEST(LongValueTest, ArrivesInSmallBlocks) {
  const std::string value(16 * 1024 * 1024, 'v');
  BlockStreamBuf buffer("<definition description=\"" + value + "\"/>", 1024);
  std::istream stream(&buffer);
  Node node;
  ASSERT_TRUE(XmlDocument(node).boRead(stream));
  EXPECT_EQ(node.item().sDescriptionGet(), value);
}

// Fails its first refill, as a host stream whose read raises.
class FailingStreamBuf : public std::streambuf {
 public:
  struct Failure {};

 protected:
  int_type underflow() override { throw Failure(); }
};

TEST(StreamFailureTest, AnExceptionOfTheBufferReachesTheCallerAndChangesNothing) {
  FailingStreamBuf buffer;
  std::istream stream(&buffer);
  Node node;
  childAdd(node, "a", "a");
  EXPECT_THROW(XmlDocument(node).boRead(stream), FailingStreamBuf::Failure);
  EXPECT_EQ(treePicture(node), "(0:0:0:(1:a1:a0:0:))");
}

TEST(StreamFailureTest, AStreamWithoutBufferFails) {
  std::istream stream(nullptr);
  Node node;
  ReadResult result;
  EXPECT_FALSE(XmlDocument(node).boRead(stream, result));
  EXPECT_EQ(result.m_sMessage, "the stream has no buffer");
}

TEST(StreamFailureTest, AnEmptyStreamFails) {
  std::istringstream stream("");
  Node node;
  ReadResult result;
  EXPECT_FALSE(XmlDocument(node).boRead(stream, result));
  EXPECT_EQ(result.m_sMessage, "unexpected end of input: no document element");
}

}  // namespace
}  // namespace kal::definition::test
