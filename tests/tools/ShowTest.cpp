// kaldef show: the outline and the JSON form, of a whole tree or of one node's subtree.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

// Each line gives identifier, name and description, indented two spaces a level. Where key and
// identifier differ, the key comes first with an arrow, as for lime. The line break in the
// description of reds is written as \n, which keeps one node to one line, while other UTF-8 text
// is printed as it is.
const std::string kSampleOutline =
    "\"colours\" \"Colours\" \"Screen colours by family\"\n"
    "  \"blues\" \"Blues\" \"Kühle Farben\"\n"
    "    \"navy\" \"Navy\" \"#000080\"\n"
    "    \"royal\" \"Königsblau\" \"#4169e1\"\n"
    "  \"greens\" \"Greens\" \"\"\n"
    "    \"lime\" -> \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"
    "    \"olive\" \"Olive\" \"#808000\"\n"
    "  \"reds\" \"Rouges\" \"Couleurs chaudes\\nWarm colours\"\n"
    "    \"crimson\" \"Crimson\" \"#dc143c\"\n"
    "    \"vermilion\" \"朱色\" \"#e34234\"\n";

TEST_F(KaldefTest, OutlineOfTheSample) {
  const ToolRun result = run({"show", KALDEF_SAMPLE});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sErr, "");
  EXPECT_EQ(result.m_sOut, kSampleOutline);
}

// The same constant serves for both sources, so the outline may not depend on where the document
// came from.
TEST_F(KaldefTest, OutlineFromStandardInputEqualsTheFile) {
  const ToolRun result = run({"show", "-"}, {.m_stdin = sSampleBytes()});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, kSampleOutline);
}

// The shown node starts at the left; a renamed entry keeps showing its key.
TEST_F(KaldefTest, OutlineOfSubtreesByIdentifier) {
  ToolRun result = run({"show", KALDEF_SAMPLE, "greens"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut,
            "\"greens\" \"Greens\" \"\"\n"
            "  \"lime\" -> \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"
            "  \"olive\" \"Olive\" \"#808000\"\n");
  // chartreuse is the identifier and lime the key, so this also shows that a bare word is looked
  // up among the identifiers.
  result = run({"show", KALDEF_SAMPLE, "chartreuse"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut,
            "\"lime\" -> \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n");
}

// The format number stands only in the outermost object; the children begin with their key. A node
// without children closes on its own line with [], while one with children is closed by a line of
// its own.
TEST_F(KaldefTest, JsonOfASubtreeKeepsKeyOrderAndRenamedKey) {
  const ToolRun result = run({"show", "--json", KALDEF_SAMPLE, "greens"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sErr, "");
  EXPECT_EQ(result.m_sOut,
            "{\"format\": 1, \"key\": \"greens\", \"id\": \"greens\", \"name\": \"Greens\", "
            "\"description\": \"\", \"children\": [\n"
            "  {\"key\": \"lime\", \"id\": \"chartreuse\", \"name\": \"Chartreuse\", "
            "\"description\": \"#7fff00, listed as “lime” before\", \"children\": []},\n"
            "  {\"key\": \"olive\", \"id\": \"olive\", \"name\": \"Olive\", \"description\": "
            "\"#808000\", \"children\": []}\n"
            "]}\n");
}

// The option follows the file name here, so options are accepted after operands too. The root is
// not an entry of any parent, hence no key field. The last six characters are the close of the
// last child, reds, and then that of the root, each with its line feed.
TEST_F(KaldefTest, JsonOfTheRootHasNoKey) {
  const ToolRun result = run({"show", KALDEF_SAMPLE, "--json"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut.rfind("{\"format\": 1, \"id\": \"colours\", \"name\": \"Colours\", ", 0),
            0u);
  EXPECT_EQ(result.m_sOut.substr(result.m_sOut.size() - 6), "]}\n]}\n");
}

// Texts that would break the outline are escaped; JSON keeps every text exact, with
// texts that are not UTF-8 as base64 of their bytes.
class AwkwardTextsTest : public KaldefTest {
 protected:
  // The tab and the carriage return are character references because an XML parser turns literal
  // ones in an attribute into spaces. The description needs base64: XML 1.0 does not allow U+0001
  // even as a reference, and the byte FF is not UTF-8.
  AwkwardTextsTest() {
    // name: q"b\s TAB t CR r; description: U+0001 U+0085 U+2028 and the byte FF;
    // the key: "a/b" then LF.
    vWrite("texts.xml",
           "<definition id=\"r\">\n"
           "  <node key-base64=\"YS9iCg==\" id=\"t\" name=\"q&quot;b\\s&#9;t&#13;r\""
           " description-base64=\"AcKF4oCo/w==\"/>\n"
           "</definition>\n");
  }
};

TEST_F(AwkwardTextsTest, OutlineEscapesThem) {
  const ToolRun result = run({"show", "texts.xml", "t"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut,
            "\"a/b\\n\" -> \"t\" \"q\\\"b\\\\s\\tt\\rr\" \"\\x01\\u0085\\u2028\\xFF\"\n");
}

// A single byte that is not UTF-8 turns the whole description into base64, and the field name
// changes with it. Key and name are valid UTF-8, so they stay readable with JSON's own escapes.
TEST_F(AwkwardTextsTest, JsonKeepsThemExact) {
  const ToolRun result = run({"show", "--json", "texts.xml", "t"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(
      result.m_sOut,
      "{\"format\": 1, \"key\": \"a/b\\n\", \"id\": \"t\", \"name\": \"q\\\"b\\\\s\\tt\\rr\", "
      "\"description-base64\": \"AcKF4oCo/w==\", \"children\": []}\n");
}

// With --json the error is still plain text on standard error, not an object.
TEST_F(KaldefTest, UnknownIdentifierIsAnError) {
  const ToolRun result = run({"show", "--json", "-", "teal"}, {.m_stdin = sSampleBytes()});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "<stdin>: error: no node has the identifier \"teal\"\n");
}

// No partial output: a document that fails part-way prints nothing on standard output.
TEST_F(KaldefTest, MalformedDocumentShowsNothing) {
  std::string document = sSampleBytes();
  document.insert(document.rfind("</definition>"), "  <node id=\"late\" colour=\"x\"/>\n");
  for (const bool boJson : {false, true}) {
    const ToolRun result = run(boJson ? std::vector<std::string>{"show", "--json", "-"}
                                      : std::vector<std::string>{"show", "-"},
                               {.m_stdin = document});
    // Status 3 sets a document that cannot be read apart from an unknown identifier, which gives
    // 1.
    EXPECT_EQ(result.m_exitCode, 3);
    EXPECT_EQ(result.m_sOut, "");
    EXPECT_EQ(result.m_sErr.rfind("<stdin>:15:19: error: ", 0), 0u) << result.m_sErr;
  }
}

}  // namespace
}  // namespace kal::tools::test
