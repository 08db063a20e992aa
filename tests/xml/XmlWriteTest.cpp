// The writer: its canonical layout, the exact round trip of awkward texts and keys
// through both forms, the bytes of random texts against a plain escaper, output that
// other parsers and the schema accept, and how it uses the stream buffer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "ReferenceLoader.h"
#include "TreeSupport.h"
#include "kal/definition/xml/Base64.h"
#include "support/AttributeEscape.h"
#include "support/FileBytes.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace kal::definition::test {
namespace {

using kal::test::sFileRead;
using kal::test::TemporaryDirectory;
using kal::test::treePicture;
using kal::test::vFileWrite;

using namespace std::string_literals;
using ::testing::HasSubstr;

TEST(WriteLayoutTest, WritesTheCanonicalLayout) {
  Node root;
  root.item() = Item("root", "Root", "a \"quoted\" <tag> & more");
  Node& colors = childAdd(root, "colors", "colors", "Colors");
  childAdd(colors, "red", "red", "Red", "#f00");
  childAdd(root, "old-id", "renamed", "N", "tab\there\r\n");
  childAdd(root, "ctl", "ctl", "bell\x07");
  EXPECT_EQ(
      sDocumentWrite(root),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<definition format=\"1\" id=\"root\" name=\"Root\" description=\"a &quot;quoted&quot; "
      "&lt;tag&gt; &amp; more\">\n"
      "  <node id=\"colors\" name=\"Colors\" description=\"\">\n"
      "    <node id=\"red\" name=\"Red\" description=\"#f00\"/>\n"
      "  </node>\n"
      "  <node id=\"ctl\" name-base64=\"YmVsbAc=\" description=\"\"/>\n"
      "  <node key=\"old-id\" id=\"renamed\" name=\"N\" description=\"tab&#9;here&#13;&#10;\"/>\n"
      "</definition>\n");
}

// The attribute as the plain escaper writes it, and the whole text as base64 when it holds a
// control character.
std::string sAttributeExpected(const std::string& sName, const std::string& text) {
  if (text.find('\x01') != std::string::npos) {
    std::string encoded;
    xml::vBase64Append(encoded, text);
    return " " + sName + "-base64=\"" + encoded + "\"";
  }
  std::string out = " " + sName + "=\"";
  kal::test::vAttributeEscapedAppend(out, text);
  return out + "\"";
}

// Texts of every length up to past the writer's piece of 4,096 bytes, made of runs of
// plain bytes broken by every kind of character it looks at, in every alignment.
TEST(WriteBytesTest, RandomTextsAreWrittenAsAPlainEscaperWritesThem) {
  const std::vector<std::string> pieces = {
      "a",        "bcdefgh",      "0123456789ABCDEF", "&",   "<", ">", "\"", "'", "\t", "\n", "\r",
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x01"};
  std::mt19937 random(20261225);
  for (int round = 0; round < 3000; ++round) {
    std::array<std::string, 3> texts;
    for (std::string& text : texts) {
      const std::size_t length = round % 100 == 0 ? 5000 + random() % 9000 : random() % 80;
      while (text.size() < length) {
        const std::size_t piece = random() % (pieces.size() * 4);
        text += pieces[piece < pieces.size() ? piece : random() % 3];  // mostly plain
      }
    }
    Node node;
    node.item() = Item(texts[0], texts[1], texts[2]);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition format=\"1\"" +
        sAttributeExpected("id", texts[0]) + sAttributeExpected("name", texts[1]) +
        sAttributeExpected("description", texts[2]) + "/>\n";
    ASSERT_EQ(sDocumentWrite(node), expected) << "round " << round;
  }
}

TEST(WriteLayoutTest, WritesAnEmptyTreeAsOneEmptyElement) {
  Node root;
  EXPECT_EQ(sDocumentWrite(root),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<definition format=\"1\" id=\"\" name=\"\" description=\"\"/>\n");
}

struct AwkwardText {
  std::string m_sName;
  std::string m_text;
  bool m_boBase64;  // XML cannot carry it
};

void PrintTo(const AwkwardText& text, std::ostream* pStream) {
  *pStream << text.m_sName;
}

// Runs a command and returns its exit status, with its output appended to `sOutput`.
int commandRun(const std::string& sCommand, std::string& sOutput) {
  FILE* pPipe = ::popen((sCommand + " 2>&1").c_str(), "r");
  char chunk[512];
  for (std::size_t length; (length = std::fread(chunk, 1, sizeof chunk, pPipe)) != 0;) {
    sOutput.append(chunk, length);
  }
  return ::pclose(pPipe);
}

class RoundTripTest : public ::testing::TestWithParam<AwkwardText> {
 protected:
  // The text as every item text of the root and of two children, as a key equal to the
  // identifier, and as the key of a child whose identifier was changed since.
  void SetUp() override {
    const std::string& text = GetParam().m_text;
    m_tree.item() = Item(text, text, text);
    childAdd(m_tree, text, text, text, text);
    childAdd(childAdd(m_tree, text + "/renamed", "new", text, text), text, text);
  }

  Node m_tree;
  TemporaryDirectory m_directory;
};

TEST_P(RoundTripTest, ComesBackExactlyThroughBothForms) {
  const std::string sPath = m_directory.sFileGet("tree.xml");
  ASSERT_TRUE(XmlDocument(m_tree).boWrite(sPath));
  const std::string document = sDocumentWrite(m_tree);
  EXPECT_EQ(sFileRead(sPath), document);
  EXPECT_EQ(document.find("-base64=") != std::string::npos, GetParam().m_boBase64);

  Node byPath;
  ASSERT_TRUE(XmlDocument(byPath).boRead(sPath));
  EXPECT_EQ(treePicture(byPath), treePicture(m_tree));
  Node byStream;
  ASSERT_TRUE(boDocumentRead(byStream, document));
  EXPECT_EQ(treePicture(byStream), treePicture(m_tree));
  EXPECT_EQ(sDocumentWrite(byStream), document) << "save, load and save again differ";
}

TEST_P(RoundTripTest, OutputIsAcceptedByOtherParsersAndTheSchema) {
  const std::string document = sDocumentWrite(m_tree);
  const std::unique_ptr<Node> pReference = referenceLoad(document);
  ASSERT_NE(pReference, nullptr);
  EXPECT_EQ(treePicture(*pReference), treePicture(m_tree));
  EXPECT_TRUE(boLibxml2WellFormed(document));
  const std::string sPath = m_directory.sFileGet("tree.xml");
  vFileWrite(sPath, document);
  std::string sOutput;
  EXPECT_EQ(commandRun(KAL_XMLLINT " --noout --schema " KAL_DEFINITION_SCHEMA " " + sPath, sOutput),
            0)
      << sOutput;
}

std::string sRepeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += piece;
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(AwkwardTexts, RoundTripTest,
                         ::testing::ValuesIn(std::vector<AwkwardText>{
                             {"Empty", "", false},
                             {"SpacesAtBothEnds", "  a  b  ", false},
                             {"Tab", "\t", false},
                             {"Cr", "x\r", false},
                             {"Lf", "\n", false},
                             {"CrLf", "a\r\nb", false},
                             {"CdataEnd", "]]>", false},
                             {"Ampersand", "&amp; &", false},
                             {"LessThan", "<node/>", false},
                             {"Quotes", "\"'", false},
                             {"Emoji", "\xF0\x9F\x98\x80", false},
                             {"DelAndC1Control", "\x7F\xC2\x85", false},
                             {"Nul", "a\0b"s, true},
                             {"Soh", "\x01", true},
                             {"Fffe", "\xEF\xBF\xBE", true},
                             {"Ffff", "a\xEF\xBF\xBF", true},
                             {"InvalidUtf8", "\xFF\xC3(", true},
                             {"EncodedSurrogate", "\xED\xA0\x80", true},
                             {"Overlong", "\xC0\xAF", true},
                             // Texts that end in a reference around the writer's word size.
                             {"SevenEndingInReference", "abcdef&", false},
                             {"EightEndingInReference", "abcdefg<", false},
                             {"NineEndingInReference", "abcdefgh\"", false},
                             // Texts longer than the writer's pieces of 4 KiB.
                             {"LongMultibyteAcrossPieces",
                              std::string(4095, 'a') + "\xC3\xA9" + sRepeated("\xE6\x97\xA5", 3000),
                              false},
                             {"LongEscaped", sRepeated("&<>\"\t", 2000), false},
                             {"LongInvalidNearEnd", std::string(9000, 'x') + "\xFFyz", true},
                         }),
                         [](const auto& info) { return info.param.m_sName; });

// Takes bytes into a string, recording each call, with no put area of its own so every
// put reaches it; can refuse bytes past a limit, fail its flush, or throw.
class RecordingStreamBuf : public std::streambuf {
 public:
  struct Failure {};

  std::string m_taken;
  std::size_t m_limit = std::string::npos;
  bool m_boSyncFails = false;
  bool m_boThrows = false;
  int m_puts = 0;
  int m_characterPuts = 0;
  int m_syncs = 0;
  std::size_t m_takenAtSync = 0;

 protected:
  std::streamsize xsputn(const char* pBytes, std::streamsize count) override {
    ++m_puts;
    if (m_boThrows) {
      throw Failure();
    }
    const std::size_t taken = std::min<std::size_t>(count, m_limit - m_taken.size());
    m_taken.append(pBytes, taken);
    return static_cast<std::streamsize>(taken);
  }
  int_type overflow(int_type c) override {
    ++m_characterPuts;
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      m_taken += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    ++m_syncs;
    m_takenAtSync = m_taken.size();
    return m_boSyncFails ? -1 : 0;
  }
};

class StreamWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 5000; ++i) {
      childAdd(m_tree, "child" + std::to_string(i), "child" + std::to_string(i), "a name & more");
    }
  }

  bool boWrite() {
    std::ostream stream(&m_buffer);
    return XmlDocument(m_tree).boWrite(stream);
  }

  Node m_tree;
  RecordingStreamBuf m_buffer;
};

TEST_F(StreamWriteTest, PutsLargePiecesThenFlushesOnce) {
  ASSERT_TRUE(boWrite());
  EXPECT_EQ(m_buffer.m_taken, sDocumentWrite(m_tree));
  EXPECT_EQ(m_buffer.m_characterPuts, 0);
  EXPECT_LE(static_cast<std::size_t>(m_buffer.m_puts) * 4096, m_buffer.m_taken.size());
  EXPECT_EQ(m_buffer.m_syncs, 1);
  EXPECT_EQ(m_buffer.m_takenAtSync, m_buffer.m_taken.size());
}

TEST_F(StreamWriteTest, AShortPutFailsTheWrite) {
  for (const std::size_t limit : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
    m_buffer.m_taken.clear();
    m_buffer.m_limit = limit;
    EXPECT_FALSE(boWrite()) << "limit " << limit;
  }
}

TEST_F(StreamWriteTest, AFailedFlushFailsTheWrite) {
  m_buffer.m_boSyncFails = true;
  EXPECT_FALSE(boWrite());
}

TEST_F(StreamWriteTest, ExceptionsOfTheBufferReachTheCaller) {
  m_buffer.m_boThrows = true;
  EXPECT_THROW(boWrite(), RecordingStreamBuf::Failure);
}

// A buffer that passes its bytes on only when it overflows or is flushed, as the host
// stream buffer does: only the writer's flush can move a short document through it.
class HoldingStreamBuf : public std::streambuf {
 public:
  HoldingStreamBuf() { setp(m_area, m_area + sizeof m_area); }
  std::string m_passed;

 protected:
  int_type overflow(int_type c) override {
    sync();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      sputc(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    m_passed.append(pbase(), pptr());
    setp(m_area, m_area + sizeof m_area);
    return 0;
  }

 private:
  char m_area[1024];
};

TEST(StreamFlushTest, TheDocumentHasPassedTheBufferWhenTheWriteReturns) {
  Node tree;
  childAdd(tree, "a", "a", "A");
  HoldingStreamBuf buffer;
  std::ostream stream(&buffer);
  ASSERT_TRUE(XmlDocument(tree).boWrite(stream));
  EXPECT_EQ(buffer.m_passed, sDocumentWrite(tree));
}

TEST(StreamFlushTest, AStreamWithoutBufferFails) {
  Node tree;
  std::ostream stream(nullptr);
  EXPECT_FALSE(XmlDocument(tree).boWrite(stream));
}

}  // namespace
}  // namespace kal::definition::test
