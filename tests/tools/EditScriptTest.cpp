// kaldef edit: a script of edits applied in order and saved once, or not at all.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// Runs the edit command on a sample document with scripts of several edits, and compares what the
// tool prints and leaves on disk. The fixture writes the sample before a test body starts. Scripts
// that succeed are checked by reading the result back through another command, failing ones by
// their exact messages and an unchanged file. The script comes on standard input, or from the file
// after -f.
class EditScriptTest : public KaldefTest {
 protected:
  EditScriptTest() { vWrite("colours.xml", sSampleBytes()); }
};

// Every line sees the tree as the lines before left it, and the file is written once.
TEST_F(EditScriptTest, AppliesTheLinesInOrderAndSavesOnce) {
  // The order matters: /warm exists only after the rename, and /warm/coral only after the add. The
  // lines also mix a comment, a blank line, indentation, a CRLF ending, both kinds of quotes and a
  // backslash escape.
  const ToolRun result =
      run({"edit", "colours.xml"},
          {.m_stdin = "# palette changes\n"
                      "set navy --name 'Marine blue' --description \"#00\\\"8\"\n"
                      "\n"
                      "  rename /reds warm\r\n"
                      "add /warm coral Coral\n"
                      "move /warm/coral / --key \"co ral\"\n"
                      "remove -- /greens\n"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sErr, "");
  // An arrow stands between a key and an identifier that differ. Siblings are expected in key
  // order, so "co ral" lies between blues and warm.
  EXPECT_EQ(run({"show", "colours.xml"}).m_sOut,
            "\"colours\" \"Colours\" \"Screen colours by family\"\n"
            "  \"blues\" \"Blues\" \"Kühle Farben\"\n"
            "    \"navy\" \"Marine blue\" \"#00\\\"8\"\n"
            "    \"royal\" \"Königsblau\" \"#4169e1\"\n"
            "  \"co ral\" -> \"coral\" \"Coral\" \"\"\n"
            "  \"warm\" -> \"reds\" \"Rouges\" \"Couleurs chaudes\\nWarm colours\"\n"
            "    \"crimson\" \"Crimson\" \"#dc143c\"\n"
            "    \"vermilion\" \"朱色\" \"#e34234\"\n");
}

struct FailingScriptCase {
  const char* m_sName;
  std::string m_script;
  int m_exitCode;
  std::string m_sErr;
};

class FailingScriptTest : public EditScriptTest,
                          public ::testing::WithParamInterface<FailingScriptCase> {};

// A failing line names itself; nothing of the lines before it is saved, the file is not
// even rewritten.
TEST_P(FailingScriptTest, LeavesTheFileAsItWas) {
  vWrite("edits.txt", GetParam().m_script);
  const struct stat before = fileStatus(path("colours.xml"));
  const ToolRun result = run({"edit", "-f", "edits.txt", "colours.xml"});
  EXPECT_EQ(result.m_exitCode, GetParam().m_exitCode);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, GetParam().m_sErr);
  EXPECT_EQ(sRead("colours.xml"), sSampleBytes());
  // A new file put in place of the old one would have another inode even with equal bytes, which
  // the comparison above cannot tell.
  EXPECT_EQ(fileStatus(path("colours.xml")).st_ino, before.st_ino);
}

// Must stay above the table: the objects here are initialized in order of definition, and the
// table's strings are built from this one.
const std::string kNotSaved =
    "colours.xml: note: no edit is saved, the document is left as it was\n";

const FailingScriptCase kFailingScriptCases[] = {
    {"MissingNodeAfterGoodLines", "set navy --name Marine\nremove reds\nmove olive /reds\n", 1,
     "edits.txt:3: error: no node has the key path \"/reds\": \"/\" has no child with the key "
     "\"reds\"\n" +
         kNotSaved},
    {"RefusalSeesTheEarlierLines", "add / teal\nadd / teal\n", 1,
     "edits.txt:2: error: the node \"/\" has a child with the key \"teal\" already\n" + kNotSaved},
    {"SharedIdentifierListsThePaths", "add /blues x\nadd /greens x\nremove x\n", 1,
     "edits.txt:3: error: 2 nodes have the identifier \"x\"; name one by its key path, or give "
     "--first for the first\nedits.txt:3: note: /blues/x\nedits.txt:3: note: /greens/x\n" +
         kNotSaved},
    // Found before the document is loaded: a usage error of its line.
    {"NoEditCommand", "set navy --name X\nshow navy\n", 2,
     "edits.txt:2: error: unknown edit \"show\": a line holds add, set, remove, move or rename\n"},
    {"QuoteLeftOpen", "set navy --name \"Marine\n", 2,
     "edits.txt:1: error: a \" without its closing \" (column 17)\n"},
    {"UsageErrorOfALine", "\nrename navy\n", 2,
     "edits.txt:2: error: rename takes [-o OUTPUT] [--first] [--quiet] [--verbose] FILE NODE "
     "NEW-KEY\n"},
    {"OptionOfTheEditCommand", "set navy --name X -o out.xml\n", 2,
     "edits.txt:1: error: -o, --quiet and --verbose belong to edit, not to its lines\n"},
    {"TextThatIsNotUtf8", "add / 'gr\xFCn'\n", 2,
     "edits.txt:1: error: ID is not valid UTF-8: \"gr\\xFCn\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Edit, FailingScriptTest, ::testing::ValuesIn(kFailingScriptCases),
                         [](const auto& info) { return info.param.m_sName; });

// With a FILE of - the document comes on standard input and the edits from -f SCRIPT.
TEST_F(EditScriptTest, DocumentFromStandardInputWithTheScriptInAFile) {
  vWrite("edits.txt", "rename /greens/lime chartreuse\n");
  const ToolRun result = run({"edit", "-f", "edits.txt", "-"}, {.m_stdin = sSampleBytes()});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  // The edited document went to standard output, as no -o was given, and is piped into a second
  // run that lists its keys.
  EXPECT_EQ(run({"paths", "-"}, {.m_stdin = result.m_sOut}).m_sOut,
            "/\n/blues\n/blues/navy\n/blues/royal\n/greens\n/greens/chartreuse\n/greens/olive\n"
            "/reds\n/reds/crimson\n/reds/vermilion\n");
}

}  // namespace
}  // namespace kal::tools::test
