// IncrementalReader: fed in pieces of any size, it reads what a
// stream read reads and refuses what it refuses, at the same place; the node changes only
// when the input has ended and held a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "DocumentCorpus.h"
#include "TreeSupport.h"
#include "kal/definition/xml/IncrementalReader.h"
#include "support/TreePicture.h"

namespace kal::definition::test {
namespace {

using kal::definition::xml::IncrementalReader;
using kal::test::treePicture;

// Views the text in place without copying, so the characters must outlive the call that reads
// them.
std::span<const std::byte> bytesOf(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// Feeds `document` in pieces of `piece` bytes, stopping once the reader refuses it.
bool boFedRead(IncrementalReader& reader, Node& node, std::string_view document,
               std::size_t piece) {
  // `piece` must be above zero or the loop would never advance. substr shortens the last piece, so
  // 17 bytes in pieces of 7 go in as 7, 7 and 3, and an empty document is not fed at all.
  for (std::size_t at = 0; at < document.size(); at += piece) {
    if (!reader.boFeed(bytesOf(document.substr(at, piece)))) {
      break;
    }
  }
  // Called after a refused piece too, so the returned value covers a fault met while feeding as
  // well as one that only shows at the end of the input.
  return reader.boFinish(node);
}

void vResultsEqual(const ReadResult& actual, const ReadResult& expected) {
  EXPECT_EQ(actual.m_status, expected.m_status);
  EXPECT_EQ(actual.m_sMessage, expected.m_sMessage);
  EXPECT_EQ(actual.m_line, expected.m_line);
  EXPECT_EQ(actual.m_column, expected.m_column);
  EXPECT_EQ(actual.m_offset, expected.m_offset);
}

class IncrementalCorpusTest : public ::testing::TestWithParam<CorpusDocument> {};

TEST_P(IncrementalCorpusTest, ReadsAndRefusesAsAStreamReadDoes) {
  const CorpusDocument& document = GetParam();
  Node streamed;
  // Both this node and the one read in pieces start with the same child, so their pictures stay
  // comparable after a merge.
  childAdd(streamed, "kept", "kept");
  ReadResult expected;
  const bool boExpected = boDocumentRead(streamed, document.m_document, expected);

  // Pieces of one byte split every multi-byte character and every tag between calls, while 65536
  // hands over a document of up to that size in one call.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
    Node node;
    childAdd(node, "kept", "kept");
    const std::string sBefore = treePicture(node);
    IncrementalReader reader;
    EXPECT_EQ(boFedRead(reader, node, document.m_document, piece), boExpected) << piece;
    vResultsEqual(reader.resultGet(), expected);
    EXPECT_EQ(treePicture(node), boExpected ? treePicture(streamed) : sBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, IncrementalCorpusTest, ::testing::ValuesIn(corpusGet()),
                         [](const auto& info) { return info.param.m_sName; });

TEST(IncrementalReadTest, RefusedInputTakesNoMoreBytes) {
  IncrementalReader reader;
  EXPECT_FALSE(reader.boFeed(bytesOf("<root/>")));
  // This piece would be a whole document by itself, yet it is refused because the first refusal
  // sticks; boFinish then fails too, with the status of that first fault.
  EXPECT_FALSE(reader.boFeed(bytesOf("<definition/>")));
  Node node;
  EXPECT_FALSE(reader.boFinish(node));
  EXPECT_EQ(reader.resultGet().m_status, ReadStatus::kNotThisFormat);
}

TEST(IncrementalReadTest, AReaderGivenUpBeforeTheEndChangesNothing) {
  Node node;
  const std::string sBefore = treePicture(node);
  {
    IncrementalReader reader;
    EXPECT_TRUE(reader.boFeed(bytesOf("<definition id=\"r\"><node id=\"a\"/>")));
  }
  EXPECT_EQ(treePicture(node), sBefore);
}

TEST(IncrementalReadTest, LimitsHoldAsInEveryRead) {
  ReadOptions options;
  // The document element counts as a node, so it uses up the limit of 1 and node "a" is the one
  // past it.
  options.m_nodesMax = 1;
  IncrementalReader reader(options);
  Node node;
  EXPECT_FALSE(boFedRead(reader, node, "<definition><node id=\"a\"/></definition>", 3));
  EXPECT_EQ(reader.resultGet().m_status, ReadStatus::kInputLimit);
  EXPECT_TRUE(node.children().empty());
}

}  // namespace
}  // namespace kal::definition::test
