// The reader's fast path for the writer's canonical form against its general path: for
// the corpus, canonical documents of random trees (awkward texts, keys, depths past the
// 32 indented levels) and random edits of both, read whole and in small blocks, with and
// without limits, both paths give the same result, the same message at the same place,
// and the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "DocumentCorpus.h"
#include "DocumentReader.h"
#include "TreeSupport.h"
#include "support/TreePicture.h"

namespace kal::definition::test {
namespace {

using kal::test::treePicture;
using xml::details::DocumentReader;
using xml::details::ParsePaths;

// What one read leaves to compare. The tree is kept as its picture in text, and that stays empty
// after a refused read, so two refusals are compared by their results alone.
struct Outcome {
  bool m_boRead;
  ReadResult m_result;
  std::string m_tree;
};

// `blockSize` 0 reads the whole input at once.
Outcome outcomeGet(const std::string& input, ParsePaths paths, const ReadOptions& options,
                   std::size_t blockSize) {
  DocumentReader reader(options, paths);
  bool boRead = true;
  if (blockSize == 0) {
    boRead = reader.boWholeRead(input);
  } else {
    // Feeds consecutive blocks and stops at the first refused one: 12 bytes in blocks of 5 arrive
    // as 5, 5 and 2. Empty input adds no block and leaves the verdict to boEnd.
    for (std::size_t at = 0; boRead && at < input.size(); at += blockSize) {
      const std::size_t count = std::min(blockSize, input.size() - at);
      // The bytes go into the room the reader hands out first; boAdded then tells it how many have
      // arrived, so the two calls must stay in this order.
      std::copy_n(input.data() + at, count, reader.roomGet(count).data());
      boRead = reader.boAdded(count);
    }
    // The end is announced only when every block was accepted, so a refusal keeps the result it
    // already has.
    boRead = boRead && reader.boEnd();
  }
  return {boRead, reader.resultGet(), boRead ? treePicture(reader.treeGet().m_root) : ""};
}

// The ASSERT macros return from this helper alone, so a caller that wants to stop at the first
// difference must check for a fatal failure itself.
void vSamePathsExpect(const std::string& input, const ReadOptions& options,
                      const std::string& sWhat) {
  // Besides the whole read, blocks of 5 bytes cut through names and markup: the 11 bytes of
  // "<definition" are spread over at least three blocks.
  for (const std::size_t blockSize : {std::size_t{0}, std::size_t{5}}) {
    const Outcome fast = outcomeGet(input, ParsePaths::kCanonicalFirst, options, blockSize);
    const Outcome general = outcomeGet(input, ParsePaths::kGeneralOnly, options, blockSize);
    ASSERT_EQ(fast.m_boRead, general.m_boRead) << sWhat << ": " << sEscaped(input);
    ASSERT_EQ(fast.m_result.m_status, general.m_result.m_status) << sWhat;
    ASSERT_EQ(fast.m_result.m_sMessage, general.m_result.m_sMessage) << sWhat;
    ASSERT_EQ(fast.m_result.m_line, general.m_result.m_line) << sWhat;
    ASSERT_EQ(fast.m_result.m_column, general.m_result.m_column) << sWhat;
    ASSERT_EQ(fast.m_result.m_offset, general.m_result.m_offset) << sWhat;
    ASSERT_EQ(fast.m_tree, general.m_tree) << sWhat;
  }
}

// The first three pieces must stay the plain ones, because sTextMake falls back on them by index.
// The others need escaping, take several bytes, are white space or, like \x01, cannot stand in XML
// 1.0 at all.
const std::vector<std::string> kTextPieces = {"a",
                                              "Bc",
                                              "0123456789abcdef0123",
                                              "&",
                                              "<",
                                              ">",
                                              "\"",
                                              "'",
                                              "\t",
                                              "\n",
                                              "\r",
                                              " ",
                                              "\x01",
                                              "\xC3\xA9",
                                              "\xE2\x82\xAC",
                                              "\xF0\x9F\x98\x80",
                                              "\xEF\xBF\xBE"};

// The drawn length, 0 to 23 bytes, is where adding stops, not a maximum: a text of 22 bytes may
// still gain the 20-byte piece and end at 42.
std::string sTextMake(std::mt19937& random) {
  std::string text;
  for (std::size_t length = random() % 24; text.size() < length;) {
    // With 17 pieces the draw runs from 0 to 50. 0 to 16 take the piece of that index and 17 to 50
    // take one of the first three, so about two thirds of the draws are plain text.
    const std::size_t piece = random() % (3 * kTextPieces.size());
    text += kTextPieces[piece < kTextPieces.size() ? piece : random() % 3];
  }
  return text;
}

// The canonical document of a random tree: some nodes keyed apart from their identifier,
// and one chain deeper than the writer indents.
std::string sCanonicalMake(std::mt19937& random) {
  Node root;
  root.item() = Item(sTextMake(random), sTextMake(random), sTextMake(random));
  // Pointers to the nodes made so far, from which parents are drawn. This relies on a node staying
  // in place while others are added to the tree.
  std::vector<Node*> nodes{&root};
  for (int i = 0, count = 1 + static_cast<int>(random() % 30); i < count; ++i) {
    Node& parent = *nodes[random() % nodes.size()];
    // The counter keeps siblings apart; without it, two empty texts below one parent would give
    // the same key.
    const std::string sId = sTextMake(random) + std::to_string(i);
    // About one node in four gets a key of its own. No text piece contains "k", so a key such as
    // "ak3" cannot meet a sibling's identifier such as "a3".
    const std::string sKey = random() % 4 == 0 ? sTextMake(random) + "k" + std::to_string(i) : sId;
    nodes.push_back(&childAdd(parent, sKey, sId, sTextMake(random), sTextMake(random)));
  }
  if (random() % 8 == 0) {
    vChainAdd(*nodes.back(), 36);
  }
  return sDocumentWrite(root);
}

// The ranges are small enough for limits to fall on both sides of what sCanonicalMake builds: at
// most 30 random nodes, and sometimes a chain of 36 levels. A limit of 0 is drawn too.
ReadOptions limitsMake(std::mt19937& random) {
  ReadOptions options;
  options.m_textBytesMax = random() % 2 == 0 ? random() % 30 : ReadOptions::kNoLimit;
  options.m_depthMax = random() % 2 == 0 ? random() % 40 : ReadOptions::kNoLimit;
  options.m_nodesMax = random() % 2 == 0 ? random() % 40 : ReadOptions::kNoLimit;
  options.m_inputBytesMax = random() % 4 == 0 ? random() % 2000 : ReadOptions::kNoLimit;
  return options;
}

std::string sEdited(std::string document, std::mt19937& random) {
  // The zero byte is made by count, since a string built from the literal "\0" would be empty.
  static const std::vector<std::string> kEdits = {" ",
                                                  "\n",
                                                  "\t",
                                                  "\r\n",
                                                  "\"",
                                                  "'",
                                                  "&amp;",
                                                  "&#65;",
                                                  "&",
                                                  "<",
                                                  ">",
                                                  "/",
                                                  "=",
                                                  "-base64",
                                                  "\xC3",
                                                  "\x80",
                                                  std::string(1, '\0'),
                                                  "<node id=\"x\"/>",
                                                  "</node>",
                                                  "key=\"\" "};
  // The test for an empty document protects the remainder below from a division by zero once an
  // erase has taken the last byte.
  for (int k = 0, edits = 1 + static_cast<int>(random() % 2); k < edits && !document.empty(); ++k) {
    const std::size_t at = random() % document.size();
    switch (random() % 3) {
      case 0:
        document.replace(at, 1, kEdits[random() % kEdits.size()]);
        break;
      case 1:
        document.insert(at, kEdits[random() % kEdits.size()]);
        break;
      default:
        // An erase that reaches past the end takes only what is there: 3 bytes from the last
        // position remove one.
        document.erase(at, 1 + random() % 3);
    }
  }
  return document;
}

TEST(CanonicalPathTest, AgreesWithTheGeneralPathOnTheCorpus) {
  for (const CorpusDocument& document : corpusGet()) {
    vSamePathsExpect(document.m_document, ReadOptions(), document.m_sName);
  }
}

TEST(CanonicalPathTest, AgreesWithTheGeneralPathOnCanonicalDocumentsAndTheirEdits) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random(20261225);
  for (int round = 0; round < 400; ++round) {
    const std::string document = sCanonicalMake(random);
    vSamePathsExpect(document, ReadOptions(), "canonical " + std::to_string(round));
    vSamePathsExpect(document, limitsMake(random), "limited " + std::to_string(round));
    // Each edit starts again from the unedited document, so damage does not pile up over the ten.
    // A round thus compares 12 inputs, each read four times.
    for (int edit = 0; edit < 10; ++edit) {
      vSamePathsExpect(sEdited(document, random),
                       edit % 2 == 0 ? ReadOptions() : limitsMake(random),
                       "edit " + std::to_string(round) + "." + std::to_string(edit));
      if (::testing::Test::HasFatalFailure()) {
        return;
      }
    }
  }
}

}  // namespace
}  // namespace kal::definition::test
