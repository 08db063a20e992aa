// A document nested 100,000 levels deep loads, merges, saves and is destroyed: nothing
// in the reader, the merge or the writer recurses per level.
#include <gtest/gtest.h>

#include "TreeSupport.h"
#include "support/TemporaryDirectory.h"

namespace kal::definition::test {
namespace {

using kal::test::TemporaryDirectory;

constexpr std::size_t kDepth = 100000;

TEST(DeepTreeTest, LoadsMergesSavesAndIsDestroyed) {
  std::string document = "<definition>";
  for (std::size_t level = 0; level < kDepth; ++level) {
    document += "<node id=\"n\">";
  }
  for (std::size_t level = 0; level < kDepth; ++level) {
    document += "</node>";
  }
  document += "</definition>";
  Node node;
  ASSERT_TRUE(boDocumentRead(node, document));
  EXPECT_EQ(depthGet(node), kDepth);

  const std::string saved = sDocumentWrite(node);
  // Read into the tree it came from, so every level merges into an existing node.
  ASSERT_TRUE(boDocumentRead(node, saved));
  EXPECT_EQ(depthGet(node), kDepth);

  TemporaryDirectory directory;
  const std::string sPath = directory.sFileGet("deep.xml");
  ASSERT_TRUE(XmlDocument(node).boWrite(sPath));
  Node again;
  ASSERT_TRUE(XmlDocument(again).boRead(sPath));
  EXPECT_EQ(sDocumentWrite(again), saved);
}

TEST(DeepTreeTest, ATreeBuiltInMemorySaves) {
  Node node;
  vChainAdd(node, kDepth);
  Node loaded;
  ASSERT_TRUE(boDocumentRead(loaded, sDocumentWrite(node)));
  EXPECT_EQ(depthGet(loaded), kDepth);
}

}  // namespace
}  // namespace kal::definition::test
