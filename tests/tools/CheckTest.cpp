// kaldef check: silent success, and one line per failing file in the compiler convention.
#include <gtest/gtest.h>

#include "ToolProcess.h"
#include "definition/XmlDocument.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// The message the document reader itself gives for the file `sName` in `directory`, as
// it reads for the tool, which runs in that directory: the tool passes it on unchanged.
std::string sReaderMessage(const std::filesystem::path& directory, std::string_view sName) {
  definition::Node root;
  definition::ReadResult result;
  EXPECT_FALSE(definition::XmlDocument(root).boRead((directory / sName).string(), result));
  std::string message = result.m_sMessage;
  const std::string prefix = (directory / "").string();
  if (const std::size_t at = message.find(prefix); at != std::string::npos) {
    message.erase(at, prefix.size());
  }
  return message;
}

struct MalformedCase {
  const char* m_sName;
  std::string m_document;
  std::size_t m_line;  // where the tool must point, counted from 1
  std::size_t m_column;
};

class MalformedTest : public KaldefTest, public ::testing::WithParamInterface<MalformedCase> {
 protected:
  std::string sExpectedLine(std::string_view sName) const {
    return std::string(sName) + ":" + std::to_string(GetParam().m_line) + ":" +
           std::to_string(GetParam().m_column) +
           ": error: " + sReaderMessage(m_directory.pathGet(), "bad.xml") + "\n";
  }
};

TEST_P(MalformedTest, FileReportedAtItsPosition) {
  vWrite("bad.xml", GetParam().m_document);
  const ToolRun result = run({"check", "bad.xml"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, sExpectedLine("bad.xml"));
}

// Standard input is held to the same rules and positions as a file.
TEST_P(MalformedTest, StandardInputReportedAtTheSamePosition) {
  vWrite("bad.xml", GetParam().m_document);
  const ToolRun result = run({"check", "-"}, {.m_stdin = GetParam().m_document});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, sExpectedLine("<stdin>"));
}

const MalformedCase kMalformedCases[] = {
    {"Empty", "", 1, 1},
    {"Truncated", "<definition id=\"r\">\n  <node id=\"a\">\n", 3, 1},
    {"UnclosedChild", "<definition>\n  <node id=\"a\">\n</definition>\n", 3, 1},
    {"UnknownAttribute", "<definition>\n  <node id=\"a\" colour=\"red\"/>\n</definition>\n", 2, 16},
    {"DuplicateKey", "<definition>\n<node id=\"a\"/>\n<node id=\"a\"/>\n</definition>\n", 3, 1},
    {"TextAfterDocument", "<definition/>\ntrailing\n", 2, 1},
    {"InvalidUtf8AfterNonAscii", "<definition name=\"Gr\xC3\xBCn \xFF\"/>", 1, 24},
    {"DocumentType", "<?xml version=\"1.0\"?>\n<!DOCTYPE definition>\n<definition/>\n", 2, 1},
};

INSTANTIATE_TEST_SUITE_P(Check, MalformedTest, ::testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return info.param.m_sName; });

TEST_F(KaldefTest, ValidFilesAndStandardInputPrintNothing) {
  vWrite("colours.xml", sSampleBytes());
  const ToolRun result = run({"check", "colours.xml", "-", KALDEF_SAMPLE},
                             {.m_stdin = "<!-- leading -->\n<definition/>\n<?pi after?>\n"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "");
}

// Every file is checked even after a failure; the lines follow the order of the operands
// and valid files add none.
TEST_F(KaldefTest, OneLinePerFailingFileInOperandOrder) {
  vWrite("good.xml", sSampleBytes());
  vWrite("second.xml", "<definition>\n  <node/>\n  <wrong/>\n</definition>\n");
  vWrite("first.xml", "<definition format=\"2\"/>");
  const ToolRun result = run({"check", "first.xml", "good.xml", "missing.xml", "second.xml"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr,
            "first.xml:1:21: error: " + sReaderMessage(m_directory.pathGet(), "first.xml") + "\n" +
                "missing.xml: error: cannot open \"missing.xml\": No such file or directory\n" +
                "second.xml:3:3: error: " + sReaderMessage(m_directory.pathGet(), "second.xml") +
                "\n");
}

// A file name with a line break would split the one-line convention: it is escaped.
TEST_F(KaldefTest, FileNameWithLineBreakStaysOnOneLine) {
  vWrite("bad\nname.xml", "<definition>");
  const ToolRun result = run({"check", "bad\nname.xml"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sErr.rfind("bad\\nname.xml:1:13: error: ", 0), 0u) << result.m_sErr;
  EXPECT_EQ(result.m_sErr.find('\n'), result.m_sErr.size() - 1);
}

}  // namespace
}  // namespace kal::tools::test
