// The stream form of the reader: it reads the stream's buffer to its end in whatever
// blocks arrive, holds what follows the document element to the rule of a file, refuses
// an endless stream that is no document at its first blocks, and lets the buffer's
// failures through.
#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <tuple>
#include <vector>

#include "ChunkedInput.h"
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

TEST_P(BlockSizeTest, ReadsToTheStreamsEndAndAllowsOnlyMiscellanyAfterTheDocument) {
  const std::string document = kDocument + "\n<!-- trailing -->\n<?pi after?>\n";
  ChunkedInput buffer(document, GetParam());
  std::istream stream(&buffer);
  Node node;
  ASSERT_TRUE(XmlDocument(node).boRead(stream));
  EXPECT_EQ(node.item().sNameGet(), "a > b");
  EXPECT_EQ(buffer.consumedGet(), document.size());
}

struct TrailingCase {
  std::string m_sName;
  std::string m_trailing;
  std::string m_sMessage;
};

class TrailingTest : public ::testing::TestWithParam<std::tuple<TrailingCase, std::size_t>> {};

// What a file may not hold after its document element, a stream may not either: the
// read is refused, with the same message at the same place, and changes nothing.
TEST_P(TrailingTest, IsRefusedAsInAFile) {
  const auto& [trailing, blockSize] = GetParam();
  const std::string document = kDocument + trailing.m_trailing;
  ChunkedInput buffer(document, blockSize);
  std::istream stream(&buffer);
  Node node;
  node.item() = Item("kept", "", "");
  ReadResult result;
  EXPECT_FALSE(XmlDocument(node).boRead(stream, result));
  EXPECT_EQ(result.m_sMessage, trailing.m_sMessage);
  EXPECT_EQ(result.m_offset, kDocument.size() + trailing.m_trailing.find_first_not_of(" \n"));
  EXPECT_EQ(node.item().sIdGet(), "kept");
  ReadResult bytesResult;
  EXPECT_FALSE(XmlDocument(node).boRead(std::as_bytes(std::span(document)), bytesResult));
  EXPECT_EQ(bytesResult.m_sMessage, result.m_sMessage);
  EXPECT_EQ(bytesResult.m_offset, result.m_offset);
}

const std::string kOnlyMiscellany =
    "only comments, processing instructions and white space may follow the document element";

INSTANTIATE_TEST_SUITE_P(
    AfterTheDocument, TrailingTest,
    ::testing::Combine(
        ::testing::ValuesIn(std::vector<TrailingCase>{
            {"Junk", "junk", kOnlyMiscellany},
            {"SecondDocument", "\n<definition id=\"second\"/>", kOnlyMiscellany},
            {"DocumentType", "<!DOCTYPE x>", "a document type declaration is not allowed"},
            {"NulAndHighByte", std::string("\0\xFF", 2), "a NUL byte is not allowed"},
            {"Declaration", " <?xml version=\"1.0\"?>", "misplaced or malformed XML declaration"},
        }),
        ::testing::Values(1024, 7, 1)),
    [](const auto& info) {
      return std::get<0>(info.param).m_sName + "Of" + std::to_string(std::get<1>(info.param));
    });

// Two documents in one stream are refused, as in one file; the stream is read to its end.
TEST(TwoDocumentsTest, AreRefusedAndTheStreamIsReadToItsEnd) {
  std::istringstream stream(kDocument + "<definition id=\"second\"/>");
  Node node;
  EXPECT_FALSE(XmlDocument(node).boRead(stream));
  Node next;
  ReadResult result;
  EXPECT_FALSE(XmlDocument(next).boRead(stream, result));
  EXPECT_EQ(result.m_sMessage, "unexpected end of input: no document element");
}

TEST_P(BlockSizeTest, AnEndlessStreamThatIsNoDocumentIsRefusedAtItsFirstBlock) {
  for (const std::string& filler : {std::string("y\n"), std::string(1, '\0')}) {
    ChunkedInput buffer("", GetParam(), filler);
    std::istream stream(&buffer);
    Node node;
    EXPECT_FALSE(XmlDocument(node).boRead(stream));
    EXPECT_LE(buffer.consumedGet(), GetParam() + 3);  // the first bytes decide the encoding
  }
}

TEST_P(BlockSizeTest, AnEndlessStreamWithJunkAfterTheDocumentIsRefusedSoon) {
  ChunkedInput buffer(kDocument, GetParam(), "endless ");
  std::istream stream(&buffer);
  Node node;
  EXPECT_FALSE(XmlDocument(node).boRead(stream));
  EXPECT_LE(buffer.consumedGet(), kDocument.size() + 256 * 1024 + GetParam());
}

// A byte the declared encoding does not have ends the input there, even inside a long
// value still being read from a stream that goes on.
TEST_P(BlockSizeTest, AnEncodingFaultInAnEndlessStreamIsMetAtOnce) {
  const std::string start = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><definition id=\"" +
                            std::string(300 * 1024, 'a') + "\xE9";
  ChunkedInput buffer(start, GetParam(), "a");
  std::istream stream(&buffer);
  Node node;
  ReadResult result;
  EXPECT_FALSE(XmlDocument(node).boRead(stream, result));
  EXPECT_EQ(result.m_sMessage, "a byte above 0x7F in a document declared as US-ASCII");
  EXPECT_EQ(result.m_offset, start.size() - 1);
  EXPECT_LE(buffer.consumedGet(), start.size() + GetParam());
}

TEST_P(BlockSizeTest, ReadsUtf16SplitAcrossBlocks) {
  for (const bool boBigEndian : {false, true}) {
    const std::string document = sUtf16Make(
        "<definition id=\"\xF0\x9F\x98\x80\"><node id=\"\xC3\xA9\" name=\"'>'\"/></definition>"
        "<!-- after -->",
        boBigEndian);
    ChunkedInput buffer(document, GetParam());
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

// Far longer than the reader decodes at once, with pairs cut at every such boundary.
TEST_P(BlockSizeTest, ReadsLongUtf16TextWhole) {
  for (const std::string sLead : {"", "a"}) {
    std::string sId = sLead;
    for (int i = 0; i < 5000; ++i) {
      sId += "\xF0\x9F\x98\x80\xC3\xA9";
    }
    for (const bool boBigEndian : {false, true}) {
      const std::string document = sUtf16Make("<definition id=\"" + sId + "\"/>", boBigEndian);
      ChunkedInput buffer(document, GetParam());
      std::istream stream(&buffer);
      Node node;
      ASSERT_TRUE(XmlDocument(node).boRead(stream));
      EXPECT_EQ(node.item().sIdGet(), sId);
    }
  }
}

TEST_P(BlockSizeTest, AStreamEndingInsideTheDocumentFailsAndChangesNothing) {
  ChunkedInput buffer(kDocument.substr(0, kDocument.size() - 1), GetParam());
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

// The reader lets go of the text it has parsed and counts its lines as it goes: a fault
// far into a long input, past line ends of every kind and characters of several bytes,
// is placed as a read of the whole input at once places it, and where it is.
struct LongInputCase {
  std::string m_sName;
  std::string m_sDeclaration;  // names the encoding
  std::string m_sAccent;       // "é" as the encoding writes it, in the UTF-8 source text
};

class LongInputTest : public ::testing::TestWithParam<std::tuple<LongInputCase, std::size_t>> {};

TEST_P(LongInputTest, PlacesAFaultAfterWhatWasLetGoAsAWholeReadDoes) {
  const auto& [encoding, blockSize] = GetParam();
  const std::vector<std::string> lineEnds = {"\n", "\r\n", "\r"};
  std::string text = encoding.m_sDeclaration + "<definition>\n";
  std::size_t lines = 2;
  for (int i = 0; i < 12000; ++i) {
    text += "  <node id=\"n" + std::to_string(i) + "\" name=\"" + encoding.m_sAccent + "\"/>";
    text += lineEnds[i % 3];
    ++lines;
  }
  text += "<node bad=\"1\"/></definition>\n";
  const bool boUtf16 = encoding.m_sName == "Utf16";
  const std::string document = boUtf16 ? sUtf16Make(text, false) : text;
  const std::size_t faultAt = text.find("bad=");
  std::size_t expectedOffset = faultAt;
  if (boUtf16) {
    // Two bytes a character after the mark; "é" is two bytes of UTF-8 but one unit.
    expectedOffset = 2 + 2 * (faultAt - 12000);
  }
  ChunkedInput buffer(document, blockSize);
  std::istream stream(&buffer);
  Node node;
  ReadResult streamed;
  EXPECT_FALSE(XmlDocument(node).boRead(stream, streamed));
  ReadResult whole;
  EXPECT_FALSE(XmlDocument(node).boRead(std::as_bytes(std::span(document)), whole));
  EXPECT_EQ(whole.m_sMessage, "unknown attribute 'bad'");
  EXPECT_EQ(whole.m_line, lines);
  EXPECT_EQ(whole.m_column, 7u);
  EXPECT_EQ(whole.m_offset, expectedOffset);
  EXPECT_EQ(streamed.m_sMessage, whole.m_sMessage);
  EXPECT_EQ(streamed.m_line, whole.m_line);
  EXPECT_EQ(streamed.m_column, whole.m_column);
  EXPECT_EQ(streamed.m_offset, whole.m_offset);
}

// The same over lines of the canonical form, whose line ends the parser counts as it reads
// them: among them values holding line ends, a CR just before a line's LF, and comments,
// lines of another form and a tag with a long run of white space between them.
TEST_P(LongInputTest, PlacesAFaultAfterCanonicalLinesAsAWholeReadDoes) {
  const auto& [encoding, blockSize] = GetParam();
  std::string text = encoding.m_sDeclaration + "<definition>";
  for (int i = 0; i < 12000; ++i) {
    const std::string sNumber = std::to_string(i);
    switch (i % 5) {
      case 0:
        text += "\n  <node id=\"n" + sNumber + "\" name=\"" + encoding.m_sAccent +
                "\" description=\"\"/>";
        break;
      case 1:
        text += "\n  <node id=\"n" + sNumber + "\" name=\"a\nb\r\nc\rd\" description=\"&amp;\n\"/>";
        break;
      case 2:
        text += "\r\n  <node id=\"n" + sNumber + "\" name=\"\" description=\"\"/>\r";
        break;
      case 3:
        text += "\n  <!-- a\r\n comment -->\n  <node id=\"n" + sNumber + "\"/>";
        break;
      default:
        text += "\n  <node id=\"n" + sNumber + "\" name=\"" + encoding.m_sAccent +
                "\" description=\"\">\n  </node>";
        break;
    }
  }
  // Half way, white space inside a tag long enough that the reader lets go of it as it
  // arrives, line ends in it, between canonical lines.
  std::string sSpace;
  for (int i = 0; i < 60000; ++i) {
    sSpace += " \r\n\n\t";
  }
  text.insert(text.find("\n  <node", text.size() / 2),
              "\n  <node" + sSpace + "id=\"long-space\"/>");
  text += "\n<node bad=\"1\"/></definition>\n";
  const bool boUtf16 = encoding.m_sName == "Utf16";
  const std::string document = boUtf16 ? sUtf16Make(text, false) : text;
  const std::size_t faultAt = text.find("bad=");
  std::size_t lines = 1;
  for (std::size_t i = 0; i < faultAt; ++i) {
    lines += text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ? 1 : 0;
  }
  ChunkedInput buffer(document, blockSize);
  std::istream stream(&buffer);
  Node node;
  ReadResult streamed;
  EXPECT_FALSE(XmlDocument(node).boRead(stream, streamed));
  ReadResult whole;
  EXPECT_FALSE(XmlDocument(node).boRead(std::as_bytes(std::span(document)), whole));
  EXPECT_EQ(whole.m_sMessage, "unknown attribute 'bad'");
  EXPECT_EQ(whole.m_line, lines);
  EXPECT_EQ(whole.m_column, 7u);
  EXPECT_EQ(streamed.m_sMessage, whole.m_sMessage);
  EXPECT_EQ(streamed.m_line, whole.m_line);
  EXPECT_EQ(streamed.m_column, whole.m_column);
  EXPECT_EQ(streamed.m_offset, whole.m_offset);
}

// A CR that ends the first block, and with it the white space read so far, pairs with the
// LF that starts the canonical lines of the next: the two are one line end.
TEST(LongInputTest, ACrLfPairAcrossBlocksBeforeCanonicalLinesIsOneLineEnd) {
  const std::string sStart = "<definition>\r";
  std::string text = sStart;
  for (int i = 0; i < 12000; ++i) {
    text += "\n  <node id=\"n" + std::to_string(i) + "\" name=\"\" description=\"\"/>";
  }
  text += "\n<node bad=\"1\"/></definition>\n";
  ChunkedInput buffer(text, sStart.size());
  std::istream stream(&buffer);
  Node node;
  ReadResult streamed;
  EXPECT_FALSE(XmlDocument(node).boRead(stream, streamed));
  EXPECT_EQ(streamed.m_sMessage, "unknown attribute 'bad'");
  EXPECT_EQ(streamed.m_line, 12002u);
  EXPECT_EQ(streamed.m_column, 7u);
  EXPECT_EQ(streamed.m_offset, text.find("bad="));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, LongInputTest,
    ::testing::Combine(::testing::ValuesIn(std::vector<LongInputCase>{
                           {"Utf8", "", "\xC3\xA9"},
                           {"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xE9"},
                           {"Utf16", "", "\xC3\xA9"},
                       }),
                       ::testing::Values(1, 7, 4096, 1 << 20)),
    [](const auto& info) {
      return std::get<0>(info.param).m_sName + "Of" + std::to_string(std::get<1>(info.param));
    });

// Linear in the input: one long value in small blocks must not rescan what it gathered.
TEST(LongValueTest, ArrivesInSmallBlocks) {
  const std::string value(16 * 1024 * 1024, 'v');
  ChunkedInput buffer("<definition description=\"" + value + "\"/>", 1024);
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
