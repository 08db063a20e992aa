// What a stream load holds at once, read from the kernel's count of the process's peak
// resident memory: the tree, about one block of input, and the longest text still being
// read. Long runs of white space, comments and processing instructions, before, inside
// and after the document element, in UTF-8 and UTF-16, are let go of as they are read;
// so are white space inside a tag or the declaration and a reference's leading zeros,
// and a name is held to the text limit. The inputs are made as the reader asks for them,
// never held whole, but for the one fed to the incremental reader at once.
//
// Each case resets the peak first (clear_refs), so the figure is the case's own even
// when the cases run in one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "TreeSupport.h"
#include "kal/definition/xml/IncrementalReader.h"

namespace kal::definition::test {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kRunBytes = 256 * kMiB;
constexpr std::size_t kPeakAllowed = 64 * kMiB;

// Hands out `head`, then `pattern` repeated to `patternBytes`, then `tail`, in blocks.
class GeneratedStreamBuf : public std::streambuf {
 public:
  GeneratedStreamBuf(std::string head, std::string pattern, std::size_t patternBytes,
                     std::string tail)
      : m_head(std::move(head)),
        m_pattern(std::move(pattern)),
        m_patternBytes(patternBytes),
        m_tail(std::move(tail)),
        m_block(64 * 1024, '\0') {}

 protected:
  int_type underflow() override {
    const std::size_t total = m_head.size() + m_patternBytes + m_tail.size();
    std::size_t length = 0;
    for (; length < m_block.size() && m_delivered < total; ++length, ++m_delivered) {
      m_block[length] = byteAt(m_delivered);
    }
    if (length == 0) {
      return traits_type::eof();
    }
    setg(m_block.data(), m_block.data(), m_block.data() + length);
    return traits_type::to_int_type(m_block[0]);
  }

 private:
  char byteAt(std::size_t at) const {
    if (at < m_head.size()) {
      return m_head[at];
    }
    at -= m_head.size();
    if (at < m_patternBytes) {
      return m_pattern[at % m_pattern.size()];
    }
    return m_tail[at - m_patternBytes];
  }

  std::string m_head;
  std::string m_pattern;
  std::size_t m_patternBytes;
  std::string m_tail;
  std::string m_block;
  std::size_t m_delivered = 0;
};

// The kernel's figure in /proc/self/status, in bytes.
std::size_t statusFigureGet(const std::string& sField) {
  std::ifstream status("/proc/self/status");
  std::string sLine;
  while (std::getline(status, sLine)) {
    if (sLine.starts_with(sField + ":")) {
      return std::stoul(sLine.substr(sField.size() + 1)) * 1024;  // given in kB
    }
  }
  ADD_FAILURE() << sField << " is not in /proc/self/status";
  return 0;
}

// Sets the peak resident size back to the current one.
void vPeakReset() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  clearRefs.close();
  ASSERT_TRUE(clearRefs) << "cannot reset the peak through /proc/self/clear_refs";
}

struct LongRunCase {
  std::string m_sName;
  std::string m_head;
  std::string m_pattern;  // repeated to kRunBytes, so its length divides that
  std::string m_tail;
  std::string m_sError;  // the reader's message; empty when the document loads
  ReadOptions m_options = ReadOptions();
};

ReadOptions textBytesOfAMiB() {
  ReadOptions options;
  options.m_textBytesMax = kMiB;
  return options;
}

void PrintTo(const LongRunCase& run, std::ostream* pStream) {
  *pStream << run.m_sName;
}

class LongRunTest : public ::testing::TestWithParam<LongRunCase> {};

TEST_P(LongRunTest, IsLetGoOfAsItIsRead) {
  const LongRunCase& run = GetParam();
  vPeakReset();
  GeneratedStreamBuf buffer(run.m_head, run.m_pattern, kRunBytes, run.m_tail);
  std::istream stream(&buffer);
  Node node;
  ReadResult result;
  const bool boRead = XmlDocument(node).boRead(stream, run.m_options, result);
  const std::size_t peak = statusFigureGet("VmHWM");
  EXPECT_EQ(boRead, run.m_sError.empty()) << result.m_sMessage;
  EXPECT_EQ(result.m_sMessage, run.m_sError);
  EXPECT_LT(peak, kPeakAllowed) << "peak resident " << peak / kMiB << " MiB";
}

std::string sUtf16Le(std::string_view text) {
  return sUtf16Make(text, false).substr(2);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LongRunTest,
    ::testing::ValuesIn(std::vector<LongRunCase>{
        {"TrailingLineFeeds", "<definition/>", "\n", "", ""},
        {"LeadingSpaces", "", " ", "<definition/>", ""},
        {"CrLfInContent", "<definition>", "\r\n", "<node id=\"a\"/></definition>", ""},
        {"CommentBefore", "<!--", "comment \xC3\xA9 - ab ", "--><definition/>", ""},
        {"CommentInContent", "<definition><!--", "c", "--></definition>", ""},
        {"UnterminatedComment", "<definition/><!--", "c", "",
         "unexpected end of input in a comment"},
        {"InstructionAfter", "<definition/><?pi ", "data? x ", "?>", ""},
        {"UnterminatedInstruction", "<?pi ", "x", "",
         "unexpected end of input in a processing "
         "instruction"},
        {"Utf16LeadingSpaces", "\xFF\xFE", std::string(" \0", 2), sUtf16Le("<definition/>"), ""},
        {"Utf16TrailingComment", "\xFF\xFE" + sUtf16Le("<definition/><!--"),
         sUtf16Le("\xE2\x82\xAC"), sUtf16Le("-->"), ""},
        {"Latin1TrailingComment",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><definition/><!--", "\xE9 ", "-->", ""},
        {"SpacesBetweenAttributes", "<definition id=\"a\"", " ", "name=\"b\"/>", ""},
        {"SpacesBetweenAttributesWithLimits", "<definition id=\"a\"", "\r\n", "name=\"b\"/>", "",
         textBytesOfAMiB()},
        {"SpacesInTheDeclaration", "<?xml version=\"1.0\"", "\t", "?><definition/>", ""},
        {"ZerosOfAReferenceWithLimits", "<definition id=\"&#", "0", "65;\"/>", "",
         textBytesOfAMiB()},
        {"LongNameWithLimits", "<definition><node", "n", "/></definition>",
         "a name is longer than the limit of 1048576 bytes", textBytesOfAMiB()},
    }),
    [](const auto& info) { return info.param.m_sName; });

// A document fed to the incremental reader in one piece costs what a stream of it
// would: the piece is handed on a block at a time.
TEST(LongRunFedAtOnceTest, IsLetGoOfAsItIsRead) {
  std::string document = "<definition id=\"a\"";
  document.append(kRunBytes, ' ');
  document += "name=\"b\"/>";
  vPeakReset();
  const std::size_t before = statusFigureGet("VmRSS");
  xml::IncrementalReader reader(textBytesOfAMiB());
  EXPECT_TRUE(reader.boFeed(std::as_bytes(std::span(document))));
  Node node;
  EXPECT_TRUE(reader.boFinish(node)) << reader.resultGet().m_sMessage;
  EXPECT_EQ(node.item().sNameGet(), "b");
  const std::size_t growth = statusFigureGet("VmHWM") - before;
  EXPECT_LT(growth, kPeakAllowed) << "peak growth " << growth / kMiB << " MiB";
}

// A long value is held three times while it is read: its text, the value decoded from
// it, and the node's copy of that; nothing grows beyond.
TEST(LongValueTest, CostsThreeTimesItsSize) {
  constexpr std::size_t kValueBytes = 64 * kMiB;
  vPeakReset();
  const std::size_t before = statusFigureGet("VmRSS");
  GeneratedStreamBuf buffer("<definition description=\"", "v", kValueBytes, "\"/>");
  std::istream stream(&buffer);
  Node node;
  ASSERT_TRUE(XmlDocument(node).boRead(stream));
  EXPECT_EQ(node.item().sDescriptionGet().size(), kValueBytes);
  const std::size_t growth = statusFigureGet("VmHWM") - before;
  EXPECT_LT(growth, 3 * kValueBytes + 16 * kMiB) << "peak growth " << growth / kMiB << " MiB";
}

}  // namespace
}  // namespace kal::definition::test
