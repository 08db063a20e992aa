// The limits a host sets on a read (ReadOptions): each one at exactly the document's own
// figure loads it, one below refuses it as an input limit at the first byte past the
// limit, by every form of read alike, and leaves the node as it was.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "ChunkedInput.h"
#include "TreeSupport.h"
#include "support/FileBytes.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace kal::definition::test {
namespace {

using kal::test::TemporaryDirectory;
using kal::test::treePicture;
using kal::test::vFileWrite;

// Four nodes, two levels below the document element; the longest value is the name of
// "a", six bytes once decoded ("\xC3\xA9&bcd").
const std::string kDocument =
    "<?xml version=\"1.0\"?>\n"
    "<definition id=\"r\">\n"
    "  <node id=\"a\" name=\"\xC3\xA9&amp;bcd\">\n"
    "    <node id=\"a1\"/>\n"
    "  </node>\n"
    "  <node id=\"b\"/>\n"
    "</definition>\n";

struct LimitCase {
  std::string m_sName;
  ReadOptions m_options;
  std::string m_document;
  std::size_t m_offset;  // of the first byte past the limit; npos when the document loads
  std::string m_sMessage;
};

void PrintTo(const LimitCase& limit, std::ostream* pStream) {
  *pStream << limit.m_sName;
}

ReadOptions inputBytes(std::size_t count) {
  ReadOptions options;
  options.m_inputBytesMax = count;
  return options;
}
ReadOptions textBytes(std::size_t count) {
  ReadOptions options;
  options.m_textBytesMax = count;
  return options;
}
ReadOptions depth(std::size_t levels) {
  ReadOptions options;
  options.m_depthMax = levels;
  return options;
}
ReadOptions nodes(std::size_t count) {
  ReadOptions options;
  options.m_nodesMax = count;
  return options;
}

constexpr std::size_t kLoads = std::string::npos;

std::size_t at(std::string_view marker) {
  return kDocument.find(marker);
}

// The line and column of `offset` in a UTF-8 document with LF line ends.
std::pair<std::size_t, std::size_t> lineColumnOf(const std::string& document, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (document[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(document[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

const std::string kUtf16Document = sUtf16Make("<definition id=\"\xE2\x82\xAC\"/>\n", false);

class ReadLimitTest : public ::testing::TestWithParam<LimitCase> {
 protected:
  // The read by every form into a node holding a tree, which a refused read keeps.
  void vExpectEveryForm(const LimitCase& limit) {
    const std::string sPath = m_directory.sFileGet("document.xml");
    vFileWrite(sPath, limit.m_document);
    for (const char* sForm : {"bytes", "stream", "file"}) {
      SCOPED_TRACE(sForm);
      Node node;
      childAdd(node, "kept", "kept");
      const std::string sBefore = treePicture(node);
      ReadResult result;
      XmlDocument document(node);
      bool boRead = false;
      if (std::string(sForm) == "bytes") {
        boRead =
            document.boRead(std::as_bytes(std::span(limit.m_document)), limit.m_options, result);
      } else if (std::string(sForm) == "stream") {
        ChunkedInput buffer(limit.m_document, 7);
        std::istream stream(&buffer);
        boRead = document.boRead(stream, limit.m_options, result);
      } else {
        boRead = document.boRead(sPath, limit.m_options, result);
      }
      if (limit.m_offset == kLoads) {
        EXPECT_TRUE(boRead) << result.m_sMessage;
        EXPECT_EQ(result.m_status, ReadStatus::kRead);
        continue;
      }
      EXPECT_FALSE(boRead);
      EXPECT_EQ(result.m_status, ReadStatus::kInputLimit);
      EXPECT_EQ(result.m_sMessage, limit.m_sMessage);
      EXPECT_EQ(result.m_offset, limit.m_offset);
      if (limit.m_document == kDocument) {
        const auto [line, column] = lineColumnOf(kDocument, limit.m_offset);
        EXPECT_EQ(result.m_line, line);
        EXPECT_EQ(result.m_column, column);
      }
      EXPECT_EQ(treePicture(node), sBefore);
    }
  }

  TemporaryDirectory m_directory;
};

TEST_P(ReadLimitTest, LoadsAtTheLimitAndRefusesPastIt) {
  vExpectEveryForm(GetParam());
}

const std::string kInputMessage = "the input is longer than the limit of ";
const std::string kTextMessage = "an attribute value is longer than the limit of ";

INSTANTIATE_TEST_SUITE_P(
    Limits, ReadLimitTest,
    ::testing::ValuesIn(std::vector<LimitCase>{
        {"InputBytesAtTheDocumentsSize", inputBytes(kDocument.size()), kDocument, kLoads, ""},
        {"InputBytesOneShort", inputBytes(kDocument.size() - 1), kDocument, kDocument.size() - 1,
         kInputMessage + std::to_string(kDocument.size() - 1) + " bytes"},
        {"InputBytesEndingInATag", inputBytes(at("<node id=\"b\"") + 3), kDocument,
         at("<node id=\"b\"") + 3,
         kInputMessage + std::to_string(at("<node id=\"b\"") + 3) + " bytes"},
        {"InputBytesOfNone", inputBytes(0), kDocument, 0, kInputMessage + "0 bytes"},
        {"Utf16InputBytesAtTheDocumentsSize", inputBytes(kUtf16Document.size()), kUtf16Document,
         kLoads, ""},
        {"Utf16InputBytesOneUnitShort", inputBytes(kUtf16Document.size() - 2), kUtf16Document,
         kUtf16Document.size() - 2,
         kInputMessage + std::to_string(kUtf16Document.size() - 2) + " bytes"},
        {"Utf16InputBytesInsideTheMark", inputBytes(1), kUtf16Document, 0,
         kInputMessage + "1 byte"},
        // Cut after a NUL, the input could be UTF-16 without a mark or UTF-8 with a NUL.
        {"InputBytesEndingInANulThatMayBeHalfAUnit", inputBytes(1), std::string("\0<\0d\0/\0>", 8),
         0, kInputMessage + "1 byte"},
        {"Utf16InputBytesInsideAUnit", inputBytes(kUtf16Document.size() - 1), kUtf16Document,
         kUtf16Document.size() - 2,
         kInputMessage + std::to_string(kUtf16Document.size() - 1) + " bytes"},
        {"TextBytesAtTheLongestValue", textBytes(6), kDocument, kLoads, ""},
        {"TextBytesOneShort", textBytes(5), kDocument, at("d\">"), kTextMessage + "5 bytes"},
        {"TextBytesEndingAtAReference", textBytes(2), kDocument, at("&amp;"),
         kTextMessage + "2 bytes"},
        {"DepthAtTheDocumentsDepth", depth(2), kDocument, kLoads, ""},
        {"DepthOneShort", depth(1), kDocument, at("<node id=\"a1\""),
         "the document nests deeper than the limit of 1 level"},
        {"DepthOfTheDocumentElementAlone", depth(0), kDocument, at("<node id=\"a\""),
         "the document nests deeper than the limit of 0 levels"},
        {"NodesAtTheDocumentsCount", nodes(4), kDocument, kLoads, ""},
        {"NodesOneShort", nodes(3), kDocument, at("<node id=\"b\""),
         "the document has more nodes than the limit of 3"},
        {"NodesOfNone", nodes(0), kDocument, at("<definition"),
         "the document has more nodes than the limit of 0"},
    }),
    [](const auto& info) { return info.param.m_sName; });

// An endless stream is refused once the limit is reached, having been read no further
// than about one parse block past it.
TEST(ReadLimitStreamTest, EndsAnEndlessStreamAtTheLimit) {
  struct Endless {
    std::string m_start;
    std::string m_filler;
    ReadOptions m_options;
  };
  for (const Endless& endless : {Endless{"<definition/>", " ", inputBytes(4096)},
                                 Endless{"<definition id=\"", "v", textBytes(1000)},
                                 Endless{"<definition>", "<node>", depth(100)},
                                 Endless{"<definition>", "<node>", nodes(10)}}) {
    ChunkedInput buffer(endless.m_start, 1024, endless.m_filler);
    std::istream stream(&buffer);
    Node node;
    ReadResult result;
    EXPECT_FALSE(XmlDocument(node).boRead(stream, endless.m_options, result));
    EXPECT_EQ(result.m_status, ReadStatus::kInputLimit) << result.m_sMessage;
    EXPECT_LE(buffer.consumedGet(), 512u * 1024);
  }
}

}  // namespace
}  // namespace kal::definition::test
