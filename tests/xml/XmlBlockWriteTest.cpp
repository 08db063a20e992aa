// BlockWriter: its blocks are the document boWrite writes, byte for byte, each at most
// one block long, for trees with texts far longer than a block, plain and as base64.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeSupport.h"
#include "kal/definition/xml/BlockWriter.h"

namespace kal::definition::test {
namespace {

using kal::definition::xml::BlockWriter;

struct BlockTree {
  std::string m_sName;
  std::string m_sLongText;  // a text of one node, repeated to about 1 MiB
  int m_children;
};

void PrintTo(const BlockTree& tree, std::ostream* pStream) {
  *pStream << tree.m_sName;
}

class BlockWriteTest : public ::testing::TestWithParam<BlockTree> {};

TEST_P(BlockWriteTest, BlocksAreTheDocumentInPiecesOfAtMostOneBlock) {
  const BlockTree& shape = GetParam();
  Node root;
  root.item() = Item("root", "Root", "");
  for (int i = 0; i < shape.m_children; ++i) {
    childAdd(root, "child-" + std::to_string(i), "id-" + std::to_string(i), "name & <more>");
  }
  std::string sLong;
  while (!shape.m_sLongText.empty() && sLong.size() < (1u << 20)) {
    sLong += shape.m_sLongText;
  }
  childAdd(root, "long", "long", sLong, sLong);

  BlockWriter writer(root);
  std::vector<std::size_t> sizes;
  std::string written;
  for (std::string_view block = writer.blockNext(); !block.empty(); block = writer.blockNext()) {
    sizes.push_back(block.size());
    written += block;
  }
  EXPECT_EQ(written, sDocumentWrite(root));
  for (const std::size_t size : sizes) {
    EXPECT_LE(size, BlockWriter::kBlockMax);
  }
  EXPECT_TRUE(writer.blockNext().empty());  // complete stays complete
}

INSTANTIATE_TEST_SUITE_P(Trees, BlockWriteTest,
                         ::testing::ValuesIn(std::vector<BlockTree>{
                             {"SmallTree", "", 3},
                             {"ManyNodes", "", 5000},
                             {"LongPlainText", "plain text ", 10},
                             {"LongEscapedText", "\"&<>\"", 10},
                             {"LongBase64Text", "bell\x07", 10},
                         }),
                         [](const auto& info) { return info.param.m_sName; });

}  // namespace
}  // namespace kal::definition::test
