// The reader's rules: what it accepts, why it refuses, where it says the fault is, how a
// read merges into a tree, and that a refused or failed read changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <sstream>

#include "DocumentCorpus.h"
#include "TreeSupport.h"
#include "definition/XmlDocument.h"
#include "support/AllocationControl.h"
#include "support/FileBytes.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace kal::definition::test {
namespace {

using kal::test::TemporaryDirectory;
using kal::test::treePicture;
using kal::test::vFileWrite;

using ::testing::HasSubstr;

// A tree for reads to land in, so that any change a refused read makes would show.
void vPopulate(Node& node) {
  // The second string given to childAdd is the key and the third the identifier. The root and "b"
  // carry descriptions, so a merge that drops or keeps a description shows in the picture.
  node.item() = Item("root", "Root", "before");
  Node& a = childAdd(node, "a", "a", "A");
  childAdd(a, "a1", "a1", "A1");
  childAdd(node, "b", "b", "B", "kept");
}

class CorpusReadTest : public ::testing::TestWithParam<CorpusDocument> {
 protected:
  // googletest builds a new fixture object for each test, so each corpus document is written to a
  // directory object of its own.
  TemporaryDirectory m_directory;
};

TEST_P(CorpusReadTest, AcceptsOrRefusesWithItsReasonLeavingTheNodeUnchangedOnRefusal) {
  const CorpusDocument& document = GetParam();
  const std::string sPath = m_directory.sFileGet("document.xml");
  vFileWrite(sPath, document.m_document);
  Node node;
  vPopulate(node);
  // The picture is taken after the tree is filled and before the read. It is compared only on
  // refusal, since an accepted document may rightly change the tree.
  const std::string sBefore = treePicture(node);
  ReadResult result;
  const bool boRead = XmlDocument(node).boRead(sPath, result);
  // An empty m_sError marks a document that must load; a filled one is the reason expected in the
  // refusal.
  if (document.m_sError.empty()) {
    EXPECT_TRUE(boRead) << result.m_sMessage << " at " << result.m_line << ":" << result.m_column;
    EXPECT_EQ(result.m_sMessage, "");
  } else {
    EXPECT_FALSE(boRead);
    // The corpus need only name a part of the message, so wording around that part can change
    // without breaking the case.
    EXPECT_THAT(result.m_sMessage, HasSubstr(document.m_sError));
    // Lines count from 1, so a line of 0 would mean that the refusal was given no position.
    EXPECT_GE(result.m_line, 1u);
    EXPECT_EQ(treePicture(node), sBefore);
  }
}

// The name of each corpus document becomes part of a test name, so it has to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReadTest, ::testing::ValuesIn(corpusGet()),
                         [](const auto& info) { return info.param.m_sName; });

struct PositionCase {
  std::string m_sName;
  std::string m_document;
  std::size_t m_line;
  std::size_t m_column;
  std::size_t m_offset;
  std::string m_sMessage;
};

// googletest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const PositionCase& position, std::ostream* pStream) {
  *pStream << position.m_sName;
}

class ReadPositionTest : public ::testing::TestWithParam<PositionCase> {};

// "<definition id=\"" and `sLead`, `pairs` characters beyond the BMP, and an unpaired high
// surrogate, in UTF-16 little-endian after its byte-order mark.
std::string sLongUtf16WithLoneSurrogate(const std::string& sLead, std::size_t pairs) {
  std::string text = "<definition id=\"" + sLead;
  for (std::size_t i = 0; i < pairs; ++i) {
    // One character of four bytes in UTF-8, which becomes a surrogate pair, so two units or four
    // bytes, in UTF-16.
    text += "\xF0\x9F\x98\x80";
  }
  // The surrogate is put in after the conversion, because well-formed UTF-8 cannot express one.
  // Its place is the two bytes of the mark plus two for each unit before it: 16 for the opening
  // text, one for each character of an ASCII lead, two for each pair. With the lead "a" and 2100
  // pairs that is 2 + 2 * (16 + 1 + 4200) = 8436. The bytes 3D D8 are the unit D83D in
  // little-endian order, and the quote after it leaves it unpaired.
  return sUtf16Make(text + "\"/>", false)
      .insert(2 + 2 * (16 + sLead.size() + 2 * pairs), std::string("\x3D\xD8", 2));
}

TEST_P(ReadPositionTest, NamesLineColumnAndInputOffset) {
  const PositionCase& position = GetParam();
  Node node;
  ReadResult result;
  // The message is compared whole here, not in part as for the corpus, so rewording a refusal in
  // the reader means changing these cases too.
  EXPECT_FALSE(boDocumentRead(node, position.m_document, result));
  EXPECT_EQ(result.m_sMessage, position.m_sMessage);
  EXPECT_EQ(result.m_line, position.m_line);
  EXPECT_EQ(result.m_column, position.m_column);
  EXPECT_EQ(result.m_offset, position.m_offset);
}

// Column and offset part wherever a character is not one byte. In ColumnsCountCharacters 16 bytes
// of markup and two accented letters of two bytes each come before the fault, giving offset 20 but
// column 19. In Utf16SurrogatePairIsOneColumn the mark, 16 units and a pair give offset 2 + 2 * 18
// = 38 and column 18. An end of input is placed just past the last byte: 19 bytes give offset 19,
// column 20. Documents holding a NUL are built with an explicit length, as a plain literal would
// end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Positions, ReadPositionTest,
    ::testing::ValuesIn(std::vector<PositionCase>{
        {"DuplicateKeyOnThirdLine",
         "<definition>\n  <node id=\"a\"/>\n  <node id=\"a\"/>\n</definition>", 3, 3, 32,
         "duplicate key 'a'"},
        {"ColumnsCountCharacters", "<definition id=\"\xC3\xA9\xC3\xA9\x01\"/>", 1, 19, 20,
         "control character '\\x01' is not allowed"},
        {"CrLfIsOneLineEnd", "<definition>\r\n\r\n<x/>", 3, 1, 16, "unknown element 'x'"},
        {"LoneCrIsALineEnd", "<definition>\r<x/>", 2, 1, 13, "unknown element 'x'"},
        {"ByteOrderMarkIsNoColumn", "\xEF\xBB\xBF<definition x=\"\"/>", 1, 13, 15,
         "unknown attribute 'x'"},
        {"EndOfInput", "<definition id=\"abc", 1, 20, 19,
         "unexpected end of input in an attribute value"},
        {"Utf16OffsetsInInputBytes", sUtf16Make("<definition>\n<x/>", false), 2, 1, 28,
         "unknown element 'x'"},
        {"Utf16SurrogatePairIsOneColumn",
         sUtf16Make("<definition id=\"\xF0\x9F\x98\x80\x01\"/>", true), 1, 18, 38,
         "control character '\\x01' is not allowed"},
        // Longer than the reader decodes at once: a pair cut by that boundary stays whole.
        {"Utf16LoneSurrogateFarIn", sLongUtf16WithLoneSurrogate("a", 2100), 1, 2118, 8436,
         "unpaired UTF-16 surrogate"},
        {"Utf16LoneSurrogateAtTheBoundary", sLongUtf16WithLoneSurrogate("", 2040), 1, 2057, 8194,
         "unpaired UTF-16 surrogate"},
        {"Latin1OffsetsInInputBytes",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><definition id=\"\xE9\xE9\x01\"/>", 1, 62,
         61, "control character '\\x01' is not allowed"},
        {"WrongDocumentElementAtItsStart", "\n  <root id=\"a\"/>", 2, 3, 3,
         "the document element must be 'definition'"},
        {"DocumentTypeAtItsStart", "<!DOCTYPE d><definition/>", 1, 1, 0,
         "a document type declaration is not allowed"},
        {"CommentDashesAtTheirStart", "<!-- a -- b --><definition/>", 1, 8, 7,
         "'--' is not allowed inside a comment"},
        {"MisplacedDeclarationAtItsStart", "<definition/>\n<?xml version=\"1.0\"?>", 2, 1, 14,
         "misplaced or malformed XML declaration"},
        {"VersionAtItsValue", "<?xml version=\"2.0\"?><definition/>", 1, 16, 15,
         "unsupported XML version '2.0'"},
        {"UnterminatedDeclarationValueAtItsQuote", "<?xml version=\"1.0>\n<definition/>", 1, 15, 14,
         "unterminated value in the XML declaration"},
        {"NulAfterAnAttribute", std::string("<definition id=\"a\"\0/>", 21), 1, 19, 18,
         "a NUL byte is not allowed"},
        {"NulInAName", std::string("<node\0/>", 8), 1, 6, 5, "a NUL byte is not allowed"},
        {"KeysShownSafely",
         "<definition><node id=\"\xE2\x82\xAC\"/><node key-base64=\"4oKsAA==\"/>"
         "<node key-base64=\"4oKsAA==\"/></definition>",
         1, 56, 57, "duplicate key '\xE2\x82\xAC\\x00'"},
    }),
    [](const auto& info) { return info.param.m_sName; });

// Beside its column in characters a refusal gives its column in UTF-16 code units, for
// hosts whose strings count them: a character above U+FFFF counts two, on its own line only.
TEST(ReadPositionTest, ColumnsInUtf16UnitsCountACharacterBeyondTheBmpTwice) {
  struct ColumnCase {
    std::string m_document;
    std::size_t m_line;
    std::size_t m_column;
    std::size_t m_columnUtf16;
  };
  for (const ColumnCase& column : {
           ColumnCase{"<definition id=\"\xF0\x9F\x98\x80\xC3\xA9\x01\"/>", 1, 19, 20},
           ColumnCase{sUtf16Make("<definition id=\"\xF0\x9F\x98\x80\x01\"/>", true), 1, 18, 19},
           ColumnCase{"<definition id=\"\xF0\x9F\x98\x80\"\n x=\"\"/>", 2, 2, 2},
           ColumnCase{sLongUtf16WithLoneSurrogate("a", 2100), 1, 2118, 4218},
       }) {
    Node node;
    ReadResult result;
    EXPECT_FALSE(boDocumentRead(node, column.m_document, result));
    EXPECT_EQ(result.m_line, column.m_line) << result.m_sMessage;
    EXPECT_EQ(result.m_column, column.m_column) << result.m_sMessage;
    EXPECT_EQ(result.m_columnUtf16, column.m_columnUtf16) << result.m_sMessage;
  }
}

// A document cut off anywhere before its end is not well-formed, with a message that says
// so and where, and never reads as a document of another format: cut inside an attribute
// name, say, it is no unknown attribute.
TEST(CutDocumentTest, IsAnUnexpectedEndWhereverItIsCut) {
  // The text mixes both quote styles, references, base64 attributes, a comment, an instruction and
  // white space inside tags, so that cuts fall inside many kinds of construct. It must end with
  // the final '>': with anything after it, such as a line feed, one of the cuts would be a
  // complete document and would load.
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
      "<!-- comment --><?pi data?>\n"
      "<definition format=\"1\" id=\"r&amp;&#x41;&#66;\" name = 'R'>\n"
      "  <node key=\"k\" id-base64=\"YQ==\" description=\"\"/>\n"
      "  <node id=\"b\" ></node >\n"
      "</definition>";
  // The lengths run from 0, the empty input, to one byte short of the whole.
  for (std::size_t length = 0; length < document.size(); ++length) {
    const std::string cut = document.substr(0, length);
    Node node;
    ReadResult result;
    XmlDocument(node).boRead(std::as_bytes(std::span(cut)), result);
    EXPECT_EQ(result.m_status, ReadStatus::kNotWellFormed) << "cut at " << length;
    // Only the start of the message is fixed, as the rest depends on the construct that was cut.
    // The failure text shows the last eight bytes of the cut; the minimum keeps the subtraction
    // from wrapping round when the cut is shorter than that.
    EXPECT_THAT(result.m_sMessage, ::testing::StartsWith("unexpected end of input"))
        << "cut at " << length << ": "
        << cut.substr(cut.size() - std::min<std::size_t>(8, cut.size()));
  }
}

TEST(CutDocumentTest, SaysWhatItIsCutInside) {
  struct CutCase {
    std::string m_document;
    std::string m_sMessage;
  };
  // The message names the innermost construct known at the cut. A cut inside an element's name is
  // "in a tag", and only past the name does it become "in a start tag"; "<!-" may still turn into
  // several things, so it is just "markup". A reference cut inside a value or content is reported
  // as the reference, not as what surrounds it.
  for (const CutCase& cut : {
           CutCase{"<definition nam", "unexpected end of input in a start tag"},
           CutCase{"<definition name =", "unexpected end of input in a start tag"},
           CutCase{"<definition/", "unexpected end of input in a start tag"},
           CutCase{"<defin", "unexpected end of input in a tag"},
           CutCase{"<definition><nod", "unexpected end of input in a tag"},
           CutCase{"<definition></defin", "unexpected end of input in an end tag"},
           CutCase{"<definition id=\"&am", "unexpected end of input in a reference"},
           CutCase{"<definition>&#x2", "unexpected end of input in a reference"},
           CutCase{"<definition><!-", "unexpected end of input in markup"},
           CutCase{"<!-- x --", "unexpected end of input in a comment"},
           CutCase{"<?pi?", "unexpected end of input in a processing instruction"},
           CutCase{"<?xml vers", "unexpected end of input in the XML declaration"},
           CutCase{"<?xml version=\"1.", "unexpected end of input in the XML declaration"},
           CutCase{"<?xml version=\"1.0\"?", "unexpected end of input in the XML declaration"},
       }) {
    Node node;
    ReadResult result;
    EXPECT_FALSE(boDocumentRead(node, cut.m_document, result));
    EXPECT_EQ(result.m_status, ReadStatus::kNotWellFormed) << cut.m_document;
    EXPECT_EQ(result.m_sMessage, cut.m_sMessage) << cut.m_document;
  }
}

struct StatusCase {
  std::string m_sName;
  std::string m_document;
  ReadStatus m_status;
};

void PrintTo(const StatusCase& status, std::ostream* pStream) {
  *pStream << status.m_sName;
}

class ReadStatusTest : public ::testing::TestWithParam<StatusCase> {};

// The kind of failure, for callers that act on it, by every form of read.
TEST_P(ReadStatusTest, TellsTheKindOfFailure) {
  const StatusCase& status = GetParam();
  Node node;
  ReadResult result;
  XmlDocument(node).boRead(std::as_bytes(std::span(status.m_document)), result);
  EXPECT_EQ(result.m_status, status.m_status) << result.m_sMessage;
  // The message is empty exactly when the status is kRead, so a caller may test either one.
  EXPECT_EQ(result.m_sMessage.empty(), status.m_status == ReadStatus::kRead);
  ReadResult streamResult;
  // This second read goes into the same node. That does no harm to the case, as a refused read has
  // left the node alone and the one document that loads can be merged again.
  boDocumentRead(node, status.m_document, streamResult);
  EXPECT_EQ(streamResult.m_status, status.m_status);
}

// The kinds are told apart by how far the document holds up: "<definition></node>" breaks the
// rules of XML itself, while "<root/>" is sound XML that is not this format. A repeated key has a
// status of its own, though the document is well-formed.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ReadStatusTest,
    ::testing::ValuesIn(std::vector<StatusCase>{
        {"Read", "<definition/>", ReadStatus::kRead},
        {"CutOff", "<definition", ReadStatus::kNotWellFormed},
        {"MismatchedEndTag", "<definition></node>", ReadStatus::kNotWellFormed},
        {"MalformedUtf8", "<definition id=\"\xC0\xAF\"/>", ReadStatus::kNotWellFormed},
        {"OtherDocumentElement", "<root/>", ReadStatus::kNotThisFormat},
        {"UnknownAttribute", "<definition colour=\"red\"/>", ReadStatus::kNotThisFormat},
        {"TextContent", "<definition>text</definition>", ReadStatus::kNotThisFormat},
        {"FormatTwo", "<definition format=\"2\"/>", ReadStatus::kNotThisFormat},
        {"UnsupportedEncoding", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><definition/>",
         ReadStatus::kUnsupportedEncoding},
        {"Utf16WithoutMark", std::string("<\0d\0", 4), ReadStatus::kUnsupportedEncoding},
        {"DuplicateKey", "<definition><node id=\"a\"/><node id=\"a\"/></definition>",
         ReadStatus::kDuplicateKey},
    }),
    [](const auto& info) { return info.param.m_sName; });

TEST(CannotOpenTest, IsAKindOfItsOwn) {
  Node node;
  ReadResult result;
  EXPECT_FALSE(XmlDocument(node).boRead("/nonexistent/document.xml", result));
  EXPECT_EQ(result.m_status, ReadStatus::kCannotOpen);
  // A stream built without a buffer only sets its bad bit and does not throw, so the read itself
  // has to notice it; it reports the same kind as a path that cannot be opened.
  std::istream stream(nullptr);
  EXPECT_FALSE(XmlDocument(node).boRead(stream, result));
  EXPECT_EQ(result.m_status, ReadStatus::kCannotOpen);
}

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override { vPopulate(m_node); }

  Node m_node;
};

TEST_F(MergeTest, ReplacesItemsByKeyAddsNewSubtreesAndRemovesNothing) {
  // These references are held across the read on purpose. They stay valid only if the merge
  // updates the existing nodes in place, which the address checks at the end confirm.
  const Node& a = m_node.children().at("a");
  const Node& a1 = a.children().at("a1");
  const Node& b = m_node.children().at("b");
  ASSERT_TRUE(boDocumentRead(m_node, R"(<definition id="r" name="R" description="after">
  <node id="a" name="A2"><node id="a2"/></node>
  <node id="c"><node id="c1" name="C1"/></node>
</definition>)"));
  // Each field is shown as its length, a colon and its bytes. The root gives identifier, name and
  // description; a child gives its key first. So "1:a1:a2:A20:" is key "a", identifier "a", name
  // "A2" and an empty description. "a1" and "b", which the document does not mention, are still
  // there beside the new "a2" and "c".
  EXPECT_EQ(treePicture(m_node),
            "(1:r1:R5:after"
            "(1:a1:a2:A20:(2:a12:a12:A10:)(2:a22:a20:0:))"
            "(1:b1:b1:B4:kept)"
            "(1:c1:c0:0:(2:c12:c12:C10:)))");
  // The nodes that were there are the very same records, now showing the read items.
  EXPECT_EQ(&m_node.children().at("a"), &a);
  EXPECT_EQ(a.item().sNameGet(), "A2");
  EXPECT_EQ(&a.children().at("a1"), &a1);
  EXPECT_EQ(&m_node.children().at("b"), &b);
}

TEST_F(MergeTest, MatchesByKeyNotByIdentifier) {
  // Only the identifier changes; the node stays under the key "b". A match by identifier would
  // find no "b" and would add a third child.
  m_node.pNodeByIdGet("b")->item().vIdSet("renamed");
  ASSERT_TRUE(boDocumentRead(m_node, R"(<definition><node key="b" id="again"/></definition>)"));
  const Node::Children& children = m_node.children();
  EXPECT_EQ(children.size(), 2u);
  // The item is replaced whole, not attribute by attribute: the name "B" and the description
  // "kept" are gone because the element gives neither.
  EXPECT_EQ(children.at("b").item(), Item("again", "", ""));
}

TEST_F(MergeTest, AnEmptyDocumentResetsTheRootItemOnly) {
  ASSERT_TRUE(boDocumentRead(m_node, "<definition/>"));
  // Attributes missing from the document element reset the root's fields to their defaults, but
  // missing child elements remove no children.
  EXPECT_EQ(m_node.item(), Item());
  EXPECT_EQ(m_node.children().size(), 2u);
}

// Each allocation the read makes is failed in turn: the failure reaches the caller as
// std::bad_alloc and the node is exactly as before; the final run completes the merge.
TEST_F(MergeTest, LackOfMemoryAnywhereLeavesTheNodeUnchanged) {
  // The fixture's own node is never read into here. It only supplies the picture, which holds for
  // the nodes below because vPopulate fills them in the same way.
  const std::string sBefore = treePicture(m_node);
  // The document is chosen to take the read through many steps that may allocate: a declared
  // encoding other than UTF-8, a base64 value, references, a key that differs from its identifier,
  // a merge into an existing node and a new subtree.
  const std::string document = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<definition id="r" name-base64="AAE=">
  <node id="a" name="A&#233;"><node id="a2"/></node>
  <node key="c" id="c&amp;"><node id="c1" name="C1"/></node>
</definition>)";
  for (const bool boByPath : {false, true}) {
    TemporaryDirectory directory;
    const std::string sPath = directory.sFileGet("document.xml");
    vFileWrite(sPath, document);
    // Each form of read gets a fresh node, since the last run of the sweep completes the merge.
    // Within one sweep all runs share the node, so a change left by a failed run would carry over
    // to the next.
    Node node;
    vPopulate(node);
    bool boRead = false;
    kal::test::allocationFailuresSweep(
        [&] {
          if (boByPath) {
            boRead = XmlDocument(node).boRead(sPath);
          } else {
            // The stream is made anew in each run, because a failed run may have consumed part of
            // it.
            std::istringstream stream(document);
            boRead = XmlDocument(node).boRead(stream);
          }
        },
        [&](std::size_t failAt) {
          EXPECT_EQ(treePicture(node), sBefore) << "after failing allocation " << failAt;
        });
    // The flag is assigned only when a read returns, not when it throws, so it can be true only
    // through a run that completed.
    EXPECT_TRUE(boRead);
    // The root's name holds a NUL, so the length of 102 bytes is given; without it the expected
    // string would stop there. The literal is broken after "\1" and after "\xA9" because the digit
    // 0 that follows would otherwise be taken into the escape. Any change to the expected tree
    // needs the length counted again.
    EXPECT_EQ(treePicture(node), std::string("(1:r2:\0\1"
                                             "0:"
                                             "(1:a1:a3:A\xC3\xA9"
                                             "0:(2:a12:a12:A10:)(2:a22:a20:0:))"
                                             "(1:b1:b1:B4:kept)"
                                             "(1:c2:c&0:0:(2:c12:c12:C10:)))",
                                             102));
  }
}

}  // namespace
}  // namespace kal::definition::test
