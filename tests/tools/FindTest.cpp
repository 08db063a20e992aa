// kaldef find: the key path of the node with an identifier.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

struct PathCase {
  const char* m_sName;
  std::string m_sId;
  std::string m_sPath;
};

class KeysDocumentTest : public KaldefTest {
 protected:
  KeysDocumentTest() {
    // Keys that need escaping in a path: '/', '%', an empty key, a TAB, a byte that is not
    // UTF-8, and one that does not (é), each under a different identifier.
    vWrite("keys.xml",
           "<definition id=\"root\">\n"
           "  <node key=\"a/b\" id=\"slash\">\n"
           "    <node key=\"50%\" id=\"percent\"/>\n"
           "  </node>\n"
           "  <node key=\"\" id=\"empty\">\n"
           "    <node key=\"\" id=\"empty-below\"/>\n"
           "  </node>\n"
           "  <node key-base64=\"dGFiCXg=\" id=\"tab\"/>\n"
           "  <node key-base64=\"/w==\" id=\"invalid\"/>\n"
           "  <node key=\"\xC3\xA9t\xC3\xA9\" id=\"summer\"/>\n"
           "</definition>\n");
  }
};

class KeyPathTest : public KeysDocumentTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(KeyPathTest, PrintsTheEscapedKeysFromTheRoot) {
  const ToolRun result = run({"find", "keys.xml", GetParam().m_sId});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sErr, "");
  EXPECT_EQ(result.m_sOut, GetParam().m_sPath + "\n");
}

const PathCase kPathCases[] = {
    {"Root", "root", "/"},
    {"SlashInKey", "slash", "/a%2Fb"},
    {"PercentBelowSlash", "percent", "/a%2Fb/50%25"},
    {"EmptyKeyDiffersFromRoot", "empty", "/%"},
    {"EmptyKeyBelowEmptyKey", "empty-below", "/%/%"},
    {"TabInKey", "tab", "/tab%09x"},
    {"InvalidUtf8InKey", "invalid", "/%FF"},
    {"NonAsciiKeptAsItIs", "summer", "/\xC3\xA9t\xC3\xA9"},
};

// The printed path, given back as a NODE, names the node it was printed for: the one
// parser reads what the one printer writes, for every awkward key.
TEST_P(KeyPathTest, NamesTheNodeItWasPrintedFor) {
  const ToolRun result = run({"get", "keys.xml", GetParam().m_sPath, "id"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, GetParam().m_sId + "\n");
}

INSTANTIATE_TEST_SUITE_P(Find, KeyPathTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return info.param.m_sName; });

struct BadPathCase {
  const char* m_sName;
  std::string m_sPath;
  std::string m_sErr;
};

class BadKeyPathTest : public KeysDocumentTest,
                       public ::testing::WithParamInterface<BadPathCase> {};

// A path that is malformed, or leads nowhere, is refused with the reason.
TEST_P(BadKeyPathTest, IsRefusedWithTheReason) {
  const ToolRun result = run({"get", "keys.xml", GetParam().m_sPath, "id"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "keys.xml: error: " + GetParam().m_sErr + "\n");
}

const BadPathCase kBadPathCases[] = {
    {"TrailingSlash", "/a%2Fb/",
     "the key path \"/a%2Fb/\" is malformed: an empty segment (the empty key is written as %)"},
    {"DoubleSlash", "//",
     "the key path \"//\" is malformed: an empty segment (the empty key is written as %)"},
    {"CutEscape", "/a%2",
     "the key path \"/a%2\" is malformed: '%' not followed by two hexadecimal digits"},
    {"NoHexDigits", "/%zz",
     "the key path \"/%zz\" is malformed: '%' not followed by two hexadecimal digits"},
    {"NoSuchChild", "/a%2Fb/51%25",
     "no node has the key path \"/a%2Fb/51%25\": \"/a%2Fb\" has no child with the key \"51%\""},
    // The key, not the identifier, makes the path.
    {"IdentifierIsNoKey", "/slash",
     "no node has the key path \"/slash\": \"/\" has no child with the key \"slash\""},
};

INSTANTIATE_TEST_SUITE_P(Find, BadKeyPathTest, ::testing::ValuesIn(kBadPathCases),
                         [](const auto& info) { return info.param.m_sName; });

// Lower-case escapes and bytes written as they are name the same keys.
TEST_F(KeysDocumentTest, TakesEveryWayOfWritingAKey) {
  for (const std::string& path :
       {std::string("/a%2fb/50%25"), std::string("/tab\tx"), std::string("/\xFF")}) {
    const ToolRun result = run({"get", "keys.xml", path, "id"});
    EXPECT_EQ(result.m_exitCode, 0) << path << ": " << result.m_sErr;
  }
}

TEST_F(KaldefTest, FindsTheRenamedChildUnderItsKey) {
  const ToolRun result = run({"find", KALDEF_SAMPLE, "chartreuse"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "/greens/lime\n");
}

// The entry's key is not an identifier: only identifiers match.
TEST_F(KaldefTest, NoMatchExitsOneWithTheFileName) {
  const ToolRun result = run({"find", "-", "lime"}, {.m_stdin = sSampleBytes()});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "<stdin>: error: no node has the identifier \"lime\"\n");
}

TEST_F(KaldefTest, IdentifierThatLooksLikeAnOption) {
  vWrite("dash.xml", "<definition><node id=\"-x\"/></definition>");
  const ToolRun result = run({"find", "dash.xml", "--", "-x"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "/-x\n");
}

}  // namespace
}  // namespace kal::tools::test
