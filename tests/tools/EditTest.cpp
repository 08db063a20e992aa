// kaldef add, set, remove and move: each changes the file whole, or leaves it byte for
// byte as it was.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

struct EditCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
  std::string m_sShowId;   // the subtree to look at afterwards
  std::string m_sOutline;  // its outline after the change
};

class EditTest : public KaldefTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTest, ChangesTheFile) {
  vWrite("colours.xml", sSampleBytes());
  ToolRun result = run(GetParam().m_arguments);
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "");
  result = run({"show", "colours.xml", GetParam().m_sShowId});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, GetParam().m_sOutline);
  // What was written is the canonical form.
  EXPECT_EQ(run({"format", "--check", "colours.xml"}).m_exitCode, 0);
}

const EditCase kEditCases[] = {
    {"AddWithAllTexts",
     {"add", "colours.xml", "blues", "teal", "Teal", "#008080"},
     "blues",
     "\"blues\" \"Blues\" \"Kühle Farben\"\n"
     "  \"navy\" \"Navy\" \"#000080\"\n"
     "  \"royal\" \"Königsblau\" \"#4169e1\"\n"
     "  \"teal\" \"Teal\" \"#008080\"\n"},
    {"AddWithIdentifierOnly",
     {"add", "colours.xml", "navy", "midnight"},
     "navy",
     "\"navy\" \"Navy\" \"#000080\"\n"
     "  \"midnight\" \"\" \"\"\n"},
    {"AddUnderAChangedIdentifier",
     {"add", "colours.xml", "chartreuse", "spring", "Spring", "a line\nbreak"},
     "chartreuse",
     "\"lime\" -> \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"
     "  \"spring\" \"Spring\" \"a line\\nbreak\"\n"},
    {"SetIdentifierKeepsTheKey",
     {"set", "colours.xml", "olive", "--id", "khaki"},
     "greens",
     "\"greens\" \"Greens\" \"\"\n"
     "  \"lime\" -> \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"
     "  \"olive\" -> \"khaki\" \"Olive\" \"#808000\"\n"},
    {"SetNameAndDescription",
     {"set", "colours.xml", "navy", "--description=", "--name", "-Marine-"},
     "navy",
     "\"navy\" \"-Marine-\" \"\"\n"},
    {"RemoveTakesTheSubtree",
     {"remove", "colours.xml", "reds"},
     "colours",
     "\"colours\" \"Colours\" \"Screen colours by family\"\n"
     "  \"blues\" \"Blues\" \"Kühle Farben\"\n"
     "    \"navy\" \"Navy\" \"#000080\"\n"
     "    \"royal\" \"Königsblau\" \"#4169e1\"\n"
     "  \"greens\" \"Greens\" \"\"\n"
     "    \"lime\" -> \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"
     "    \"olive\" \"Olive\" \"#808000\"\n"},
    {"MoveTakesTheSubtreeUnderItsKey",
     {"move", "colours.xml", "greens", "royal"},
     "blues",
     "\"blues\" \"Blues\" \"Kühle Farben\"\n"
     "  \"navy\" \"Navy\" \"#000080\"\n"
     "  \"royal\" \"Königsblau\" \"#4169e1\"\n"
     "    \"greens\" \"Greens\" \"\"\n"
     "      \"lime\" -> \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"
     "      \"olive\" \"Olive\" \"#808000\"\n"},
    {"MoveToItsOwnParent",
     {"move", "colours.xml", "olive", "greens"},
     "olive",
     "\"olive\" \"Olive\" \"#808000\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Edit, EditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return info.param.m_sName; });

struct RefusalCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
  int m_exitCode;
  std::string m_sErr;  // the error line, or how it starts
};

// The sample with a second "olive" under "reds", for a move onto a key that is taken.
class RefusedEditTest : public KaldefTest, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  RefusedEditTest() {
    std::string document = sSampleBytes();
    document.insert(document.rfind("  </node>\n</definition>"),
                    "    <node id=\"olive\" name=\"\" description=\"\"/>\n");
    vWrite("colours.xml", document);
    vWrite("broken.xml", "<definition id=\"r\"><node id=\"a\">");
  }
};

// The file keeps its bytes, its inode and its times: it was not even rewritten.
TEST_P(RefusedEditTest, LeavesTheFileUntouched) {
  const std::string file = GetParam().m_arguments[1];
  const std::string before = sRead(file);
  const struct stat statusBefore = fileStatus(path(file));
  const ToolRun result = run(GetParam().m_arguments);
  EXPECT_EQ(result.m_exitCode, GetParam().m_exitCode);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr.rfind(GetParam().m_sErr, 0), 0u) << result.m_sErr;
  EXPECT_EQ(result.m_sErr.find('\n'), result.m_sErr.size() - 1) << result.m_sErr;
  EXPECT_EQ(sRead(file), before);
  const struct stat statusAfter = fileStatus(path(file));
  EXPECT_EQ(statusAfter.st_ino, statusBefore.st_ino);
  EXPECT_EQ(statusAfter.st_mtim.tv_nsec, statusBefore.st_mtim.tv_nsec);
}

const RefusalCase kRefusalCases[] = {
    {"AddUnderMissingParent",
     {"add", "colours.xml", "teal", "x"},
     1,
     "colours.xml: error: no node has the identifier \"teal\"\n"},
    {"AddWithTakenKey",
     {"add", "colours.xml", "greens", "olive"},
     1,
     "colours.xml: error: the node \"greens\" has a child with the key \"olive\" already\n"},
    // The key of a changed identifier stays taken.
    {"AddWithTheKeyOfAChangedIdentifier",
     {"add", "colours.xml", "greens", "lime"},
     1,
     "colours.xml: error: the node \"greens\" has a child with the key \"lime\" already\n"},
    {"SetOfMissingNode",
     {"set", "colours.xml", "teal", "--name", "x"},
     1,
     "colours.xml: error: no node has the identifier \"teal\"\n"},
    {"RemoveRoot",
     {"remove", "colours.xml", "colours"},
     1,
     "colours.xml: error: the root \"colours\" cannot be removed\n"},
    {"RemoveByKeyNotIdentifier",
     {"remove", "colours.xml", "lime"},
     1,
     "colours.xml: error: no node has the identifier \"lime\"\n"},
    {"MoveRoot",
     {"move", "colours.xml", "colours", "navy"},
     1,
     "colours.xml: error: the root \"colours\" cannot be moved\n"},
    {"MoveIntoItself",
     {"move", "colours.xml", "blues", "blues"},
     1,
     "colours.xml: error: the node \"blues\" lies in the subtree of \"blues\"\n"},
    {"MoveIntoItsSubtree",
     {"move", "colours.xml", "blues", "navy"},
     1,
     "colours.xml: error: the node \"navy\" lies in the subtree of \"blues\"\n"},
    {"MoveOntoATakenKey",
     {"move", "colours.xml", "/greens/olive", "reds"},
     1,
     "colours.xml: error: the node \"reds\" has a child with the key \"olive\" already\n"},
    {"MoveToMissingParent",
     {"move", "colours.xml", "/greens/olive", "teal"},
     1,
     "colours.xml: error: no node has the identifier \"teal\"\n"},
    {"EditOfADocumentThatDoesNotLoad",
     {"add", "broken.xml", "a", "b"},
     3,
     "broken.xml:1:33: error: "},
};

INSTANTIATE_TEST_SUITE_P(Edit, RefusedEditTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return info.param.m_sName; });

TEST_F(KaldefTest, EditOfAMissingFileDoesNotCreateIt) {
  const ToolRun result = run({"add", "missing.xml", "r", "a"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sErr.rfind("missing.xml: error: cannot open ", 0), 0u) << result.m_sErr;
  EXPECT_FALSE(std::filesystem::exists(path("missing.xml")));
}

}  // namespace
}  // namespace kal::tools::test
