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

class KeyPathTest : public KaldefTest, public ::testing::WithParamInterface<PathCase> {
 protected:
  KeyPathTest() {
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

INSTANTIATE_TEST_SUITE_P(Find, KeyPathTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return info.param.m_sName; });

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
