// The reader against two independent parsers. For every document, hand-made or derived
// from one by truncation or a random edit: the reader accepts exactly when libexpat finds
// it well-formed and the format's rules (checked on expat's events) accept it, and then
// both give the same tree; whatever the reader accepts, libxml2 finds well-formed. The
// stream form, fed in small blocks, and the bytes form agree with the path form in
// everything: the result, the message, its place and the tree.
#include <gtest/gtest.h>

#include <random>
#include <span>

#include "ChunkedInput.h"
#include "DocumentCorpus.h"
#include "ReferenceLoader.h"
#include "TreeSupport.h"
#include "support/FileBytes.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace kal::definition::test {
namespace {

using kal::test::TemporaryDirectory;
using kal::test::treePicture;
using kal::test::vFileWrite;

class DifferentialTest : public ::testing::Test {
 protected:
  void vCheck(const std::string& document, const std::string& sWhat) {
    SCOPED_TRACE(sWhat + ": " + sEscaped(document));
    vFileWrite(m_sPath, document);
    Node node;
    ReadResult result;
    const bool boRead = XmlDocument(node).boRead(m_sPath, result);
    const std::unique_ptr<Node> pReference = referenceLoad(document);
    ASSERT_EQ(boRead, pReference != nullptr)
        << (boRead ? "accepted what the reference refuses"
                   : "refused what the reference accepts: " + result.m_sMessage);
    if (boRead) {
      EXPECT_EQ(treePicture(node), treePicture(*pReference));
      EXPECT_TRUE(boLibxml2WellFormed(document)) << "libxml2 refuses what the reader accepts";
    }
    ChunkedInput buffer(document, 7);
    std::istream stream(&buffer);
    Node streamed;
    ReadResult streamResult;
    EXPECT_EQ(XmlDocument(streamed).boRead(stream, streamResult), boRead);
    vSameResultExpect(streamResult, result);
    EXPECT_EQ(treePicture(streamed), treePicture(node));
    Node fromBytes;
    ReadResult bytesResult;
    EXPECT_EQ(XmlDocument(fromBytes).boRead(std::as_bytes(std::span(document)), bytesResult),
              boRead);
    vSameResultExpect(bytesResult, result);
    EXPECT_EQ(treePicture(fromBytes), treePicture(node));
  }

  static void vSameResultExpect(const ReadResult& result, const ReadResult& expected) {
    EXPECT_EQ(result.m_status, expected.m_status);
    EXPECT_EQ(result.m_sMessage, expected.m_sMessage);
    EXPECT_EQ(result.m_line, expected.m_line);
    EXPECT_EQ(result.m_column, expected.m_column);
    EXPECT_EQ(result.m_offset, expected.m_offset);
  }

  TemporaryDirectory m_directory;
  const std::string m_sPath = m_directory.sFileGet("document.xml");
};

TEST_F(DifferentialTest, CorpusDocuments) {
  for (const CorpusDocument& document : corpusGet()) {
    vCheck(document.m_document, document.m_sName);
  }
}

TEST_F(DifferentialTest, EveryPrefixOfValidDocuments) {
  for (const CorpusDocument& document : corpusGet()) {
    if (document.m_sError.empty()) {
      for (std::size_t length = 0; length < document.m_document.size(); ++length) {
        vCheck(document.m_document.substr(0, length),
               document.m_sName + " cut at " + std::to_string(length));
        if (HasFatalFailure()) {
          return;
        }
      }
    }
  }
}

// Random edits of the valid documents: bytes that matter to XML and whole pieces of
// markup put in, bytes taken out, pieces repeated.
TEST_F(DifferentialTest, RandomEditsOfValidDocuments) {
  static const std::vector<std::string> kPieces = [] {
    std::vector<std::string> pieces = {"&amp;",
                                       "&#65;",
                                       "&#x1F600;",
                                       "&#0;",
                                       "&lt",
                                       "<!--c-->",
                                       "<?p d?>",
                                       "<![CDATA[",
                                       "]]>",
                                       "\xC3\xA9",
                                       "\xF0\x9F\x98\x80",
                                       "\xEF\xBF\xBE",
                                       "\r\n",
                                       "<node/>",
                                       "</node>",
                                       "<node id=\"z\">",
                                       " key=\"k\"",
                                       " id-base64=\"AA==\"",
                                       "<!DOCTYPE x>",
                                       "\xEF\xBB\xBF"};
    for (const char c : std::string("<>&;#x\"'/=?!-[] \t\r\n:abdefnoxy019AQ+") +
                            std::string("\0\x01\x7F\x80\xBF\xC3\xE2\xED\xEF\xF0\xF4\xFF", 12)) {
      pieces.emplace_back(1, c);
    }
    return pieces;
  }();
  std::mt19937 random(20240611);
  constexpr int kEditsPerDocument = 600;
  for (const CorpusDocument& document : corpusGet()) {
    if (!document.m_sError.empty()) {
      continue;
    }
    for (int edit = 0; edit < kEditsPerDocument; ++edit) {
      std::string edited = document.m_document;
      const int edits = 1 + static_cast<int>(random() % 2);
      for (int k = 0; k < edits && !edited.empty(); ++k) {
        const std::size_t at = random() % edited.size();
        const std::string& piece = kPieces[random() % kPieces.size()];
        switch (random() % 4) {
          case 0:
            edited.replace(at, 1, piece);
            break;
          case 1:
            edited.insert(at, piece);
            break;
          case 2:
            edited.erase(at, 1 + random() % 3);
            break;
          default:
            edited.insert(at, edited.substr(random() % edited.size(), 1 + random() % 8));
            break;
        }
      }
      vCheck(edited, document.m_sName + " edit " + std::to_string(edit));
      if (HasFatalFailure()) {
        return;
      }
    }
  }
}

}  // namespace
}  // namespace kal::definition::test
