// kaldef on a tree 100,000 levels deep: every command works without exhausting the stack.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

// A chain of nodes far deeper than any stack allows per level.
class DeepTreeTest : public KaldefTest {
 protected:
  static constexpr int kDepth = 100000;

  DeepTreeTest() {
    std::string document = "<definition id=\"root\">";
    for (int i = 1; i <= kDepth; ++i) {
      document += "<node id=\"n" + std::to_string(i) + "\">";
    }
    for (int i = 1; i <= kDepth; ++i) {
      document += "</node>";
    }
    document += "</definition>";
    vWrite("deep.xml", document);
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      result.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return result;
  }
};

// The outline and the JSON hold their indentation at 32 levels, so that their size grows
// with the number of nodes; the outline writes the depth out below that.
TEST_F(DeepTreeTest, OutlineHoldsIndentationAndNamesTheDepth) {
  const ToolRun result = run({"show", "deep.xml"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  const std::vector<std::string> outline = lines(result.m_sOut);
  ASSERT_EQ(outline.size(), kDepth + 1u);
  EXPECT_EQ(outline[0], "\"root\" \"\" \"\"");
  EXPECT_EQ(outline[32], std::string(64, ' ') + "\"n32\" \"\" \"\"");
  EXPECT_EQ(outline[33], std::string(64, ' ') + "[depth 33] \"n33\" \"\" \"\"");
  EXPECT_EQ(outline[kDepth], std::string(64, ' ') + "[depth 100000] \"n100000\" \"\" \"\"");
}

TEST_F(DeepTreeTest, JsonClosesEveryLevel) {
  const ToolRun result = run({"show", "--json", "deep.xml"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  const std::vector<std::string> json = lines(result.m_sOut);
  ASSERT_EQ(json.size(), 2 * kDepth + 1u);
  EXPECT_EQ(json[kDepth], std::string(64, ' ') +
                              "{\"key\": \"n100000\", \"id\": \"n100000\", \"name\": \"\", "
                              "\"description\": \"\", \"children\": []}");
  EXPECT_EQ(json[kDepth + 1], std::string(64, ' ') + "]}");
  EXPECT_EQ(json[2 * kDepth], "]}");
}

// JSON Lines give each line its depth and key, not the whole path: the output grows with
// the nodes, as the outline's does. A line of the chain takes under 100 bytes.
TEST_F(DeepTreeTest, JsonLinesGrowWithTheNodesNotTheDepth) {
  const ToolRun result = run({"show", "--json-lines", "deep.xml"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  const std::vector<std::string> jsonLines = lines(result.m_sOut);
  ASSERT_EQ(jsonLines.size(), kDepth + 1u);
  EXPECT_LT(result.m_sOut.size(), 100u * (kDepth + 1));
  EXPECT_EQ(jsonLines[kDepth],
            "{\"format\": 1, \"depth\": 100000, \"key\": \"n100000\", \"id\": \"n100000\", "
            "\"name\": \"\", "
            "\"description\": \"\"}");
}

// A subtree that moves to the root is one line, however deep it is.
TEST_F(DeepTreeTest, MoveOfADeepSubtreeIsOneLine) {
  ASSERT_EQ(run({"move", "deep.xml", "n3", "root", "-o", "moved.xml"}).m_exitCode, 0);
  const ToolRun result = run({"diff", "deep.xml", "moved.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "moved /n1/n2/n3 -> /n3\n");
}

TEST_F(DeepTreeTest, FindGivesTheWholePath) {
  const ToolRun result = run({"find", "deep.xml", "n100000"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  std::string expected;
  for (int i = 1; i <= kDepth; ++i) {
    expected += "/n" + std::to_string(i);
  }
  EXPECT_EQ(result.m_sOut, expected + "\n");
}

TEST_F(DeepTreeTest, FormatAndCheckHandleIt) {
  ToolRun result = run({"format", "-i", "deep.xml"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  result = run({"format", "--check", "deep.xml"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sOut;
  result = run({"check", "deep.xml"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
}

// Edits and the comparison at the bottom of the chain, and of a subtree holding nearly
// all of it.
TEST_F(DeepTreeTest, EditsAndDiffHandleIt) {
  ASSERT_EQ(run({"format", "-i", "deep.xml"}).m_exitCode, 0);
  std::filesystem::copy_file(path("deep.xml"), path("before.xml"));
  ToolRun result = run({"set", "deep.xml", "n100000", "--name", "bottom"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  result = run({"diff", "before.xml", "deep.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut.substr(0, 6), "~ /n1/");
  EXPECT_TRUE(result.m_sOut.ends_with("/n100000 name \"\" -> \"bottom\"\n"))
      << result.m_sOut.size();

  result = run({"move", "deep.xml", "n3", "n99999"});
  EXPECT_EQ(result.m_exitCode, 1);
  result = run({"move", "deep.xml", "n3", "root"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(run({"find", "deep.xml", "n4"}).m_sOut, "/n3/n4\n");
  result = run({"remove", "deep.xml", "n3"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(run({"show", "deep.xml"}).m_sOut,
            "\"root\" \"\" \"\"\n  \"n1\" \"\" \"\"\n    \"n2\" \"\" \"\"\n");
}

}  // namespace
}  // namespace kal::tools::test
