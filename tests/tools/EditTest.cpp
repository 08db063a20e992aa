// kaldef add, set, remove, move and rename: each changes the file whole, or leaves it
// byte for byte as it was, and leaves it untouched when it changes nothing.
#include <gtest/gtest.h>

#include <iterator>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// Runs the commands that add, set, remove, move, rename and create, and checks the exit code, both
// output streams and the files left behind. Tables of cases drive most of it, one each for edits
// that succeed, are refused, change nothing or write elsewhere; a parameterized test runs its body
// once per entry. Successful edits are read back through a second run of the tool. Where a file
// must stay untouched, its bytes and status are recorded before the run and compared afterwards,
// so the recording has to come first.
struct EditCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
  // Looked up after the edit, so it must name a node that still exists then: the removal of reds
  // shows the root, and a node with a changed key is still found by its identifier.
  std::string m_sShowId;   // the subtree to look at afterwards
  std::string m_sOutline;  // its outline after the change
};

class EditTest : public KaldefTest, public ::testing::WithParamInterface<EditCase> {};

// The change is judged by its outline, which says nothing about the file's layout; the format
// check at the end covers that separately.
TEST_P(EditTest, ChangesTheFile) {
  vWrite("colours.xml", sSampleBytes());
  ToolRun result = run(GetParam().m_arguments);
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, "");
  // A successful edit is silent on both streams unless --verbose asks for notes.
  EXPECT_EQ(result.m_sErr, "");
  result = run({"show", "colours.xml", GetParam().m_sShowId});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, GetParam().m_sOutline);
  // What was written is the canonical form.
  EXPECT_EQ(run({"format", "--check", "colours.xml"}).m_exitCode, 0);
}

// An outline line holds the key, an arrow and the identifier if the two differ, then the name and
// description. Siblings are expected in key order: olive moved to the key "a" comes before lime,
// while olive with the identifier khaki stays after lime, because its key is still olive. When
// lime is renamed to chartreuse, key and identifier agree and the arrow goes away. A value after
// --name may start with a dash, as "-Marine-" does.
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
    {"MoveWithANewKey",
     {"move", "colours.xml", "olive", "/blues", "--key", "khaki"},
     "blues",
     "\"blues\" \"Blues\" \"Kühle Farben\"\n"
     "  \"khaki\" -> \"olive\" \"Olive\" \"#808000\"\n"
     "  \"navy\" \"Navy\" \"#000080\"\n"
     "  \"royal\" \"Königsblau\" \"#4169e1\"\n"},
    {"MoveUnderItsOwnParentWithANewKey",
     {"move", "colours.xml", "olive", "greens", "--key=a"},
     "greens",
     "\"greens\" \"Greens\" \"\"\n"
     "  \"a\" -> \"olive\" \"Olive\" \"#808000\"\n"
     "  \"lime\" -> \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"},
    // The key follows the identifier again; the subtree goes with it.
    {"RenameKeepsTheIdentifierAndTheSubtree",
     {"rename", "colours.xml", "/greens/lime", "chartreuse"},
     "greens",
     "\"greens\" \"Greens\" \"\"\n"
     "  \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"
     "  \"olive\" \"Olive\" \"#808000\"\n"},
    {"RenameByIdentifierToAnEmptyKey",
     {"rename", "colours.xml", "reds", ""},
     "reds",
     "\"\" -> \"reds\" \"Rouges\" \"Couleurs chaudes\\nWarm colours\"\n"
     "  \"crimson\" \"Crimson\" \"#dc143c\"\n"
     "  \"vermilion\" \"朱色\" \"#e34234\"\n"},
};

// The generator puts the case name into the test name, as in
// Edit/EditTest.ChangesTheFile/AddWithAllTexts. GoogleTest needs these names to be unique within
// the table and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edit, EditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return info.param.m_sName; });

struct RefusalCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
  // 1 when the document loads but the edit is refused, 3 when the document cannot be loaded.
  int m_exitCode;
  std::string m_sErr;  // the error line, or how it starts
};

// The sample with a second "olive" under "reds", for a move onto a key that is taken.
class RefusedEditTest : public KaldefTest, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  // With two nodes called olive the bare identifier is no longer unique, so the cases that move or
  // rename one name it by its key path, /greens/olive.
  RefusedEditTest() {
    std::string document = sSampleBytes();
    // The last such match is the end of the last top-level node, reds, so the new node becomes its
    // last child. The sample has to end in exactly this text: without a match rfind gives npos,
    // and insert throws std::out_of_range.
    document.insert(document.rfind("  </node>\n</definition>"),
                    "    <node id=\"olive\" name=\"\" description=\"\"/>\n");
    vWrite("colours.xml", document);
    // Both elements are left open. The text is 32 characters long, so the error is expected at
    // column 33, just past its end.
    vWrite("broken.xml", "<definition id=\"r\"><node id=\"a\">");
  }
};

// The file keeps its bytes, its inode and its times: it was not even rewritten.
TEST_P(RefusedEditTest, LeavesTheFileUntouched) {
  // Each case must give the file directly after the command, since it is picked by position.
  const std::string file = GetParam().m_arguments[1];
  const std::string before = sRead(file);
  const struct stat statusBefore = fileStatus(path(file));
  const ToolRun result = run(GetParam().m_arguments);
  EXPECT_EQ(result.m_exitCode, GetParam().m_exitCode);
  EXPECT_EQ(result.m_sOut, "");
  // A match at position 0 means that the text starts with the expected one. This lets the case of
  // the broken document give only the file, line and column, without the wording that follows.
  EXPECT_EQ(result.m_sErr.rfind(GetParam().m_sErr, 0), 0u) << result.m_sErr;
  // The first line break is the last character, so there is exactly one line. The check above
  // rules out an empty text, for which both sides would be npos.
  EXPECT_EQ(result.m_sErr.find('\n'), result.m_sErr.size() - 1) << result.m_sErr;
  EXPECT_EQ(sRead(file), before);
  const struct stat statusAfter = fileStatus(path(file));
  // The inode shows whether another file has taken the name, the modification time whether the
  // same file was written again.
  EXPECT_EQ(statusAfter.st_ino, statusBefore.st_ino);
  EXPECT_EQ(statusAfter.st_mtim.tv_nsec, statusBefore.st_mtim.tv_nsec);
}

// The messages name a node the way the command line did: the root is "colours" or "/", and the
// parent of /greens/olive is "/greens". A bare word is matched against identifiers only, so lime,
// the key of chartreuse, is not found. A node counts as part of its own subtree, which is why
// blues cannot move under blues.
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
     "colours.xml: error: the root \"colours\" cannot be moved or renamed\n"},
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
    {"RenameOntoATakenKey",
     {"rename", "colours.xml", "/greens/olive", "lime"},
     1,
     "colours.xml: error: the node \"/greens\" has a child with the key \"lime\" already\n"},
    {"RenameRoot",
     {"rename", "colours.xml", "/", "x"},
     1,
     "colours.xml: error: the root \"/\" cannot be moved or renamed\n"},
    {"MoveWithAKeyTakenThere",
     {"move", "colours.xml", "navy", "greens", "--key", "lime"},
     1,
     "colours.xml: error: the node \"greens\" has a child with the key \"lime\" already\n"},
    {"EditOfADocumentThatDoesNotLoad",
     {"add", "broken.xml", "a", "b"},
     3,
     "broken.xml:1:33: error: "},
};

INSTANTIATE_TEST_SUITE_P(Edit, RefusedEditTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return info.param.m_sName; });

struct UnchangedCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;  // an edit of colours.xml
};

class UnchangingEditTest : public KaldefTest,
                           public ::testing::WithParamInterface<UnchangedCase> {};

// An edit that changes nothing succeeds without rewriting: the file keeps its bytes (not
// canonical here), inode and times, and --verbose says so.
TEST_P(UnchangingEditTest, LeavesTheFileUntouchedAndSaysSo) {
  // Single quotes, a comment, left out attributes and missing line breaks are all things a save in
  // canonical form would alter, so equal bytes afterwards show that no save took place.
  const std::string loose =
      "<definition id='colours'><!-- kept -->"
      "<node id='navy' name='Navy'/><node id='greens'><node id='olive'/>"
      "</node></definition>";
  vWrite("colours.xml", loose);
  const struct stat before = fileStatus(path("colours.xml"));
  // A copy, because the parameter is const and the option is added to the list and taken off
  // again.
  std::vector<std::string> arguments = GetParam().m_arguments;
  arguments.push_back("--verbose");
  const ToolRun result = run(arguments);
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sErr,
            "colours.xml: note: the edit changes nothing; the file is left "
            "untouched\n");
  EXPECT_EQ(sRead("colours.xml"), loose);
  const struct stat after = fileStatus(path("colours.xml"));
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // Takes --verbose off again. The same edit can be repeated because the first run left the file
  // alone, and without the option the note must not appear.
  arguments.pop_back();
  EXPECT_EQ(run(arguments).m_sErr, "");
}

// The left out description reads as empty, so setting it to nothing is no change. In the moves and
// the rename the key olive is taken only by the node itself, which must not be refused as a taken
// key.
const UnchangedCase kUnchangedCases[] = {
    {"SetToTheSameTexts", {"set", "colours.xml", "navy", "--name", "Navy", "--description="}},
    {"MoveToItsOwnParent", {"move", "colours.xml", "olive", "greens"}},
    {"MoveUnderItsOwnKey", {"move", "colours.xml", "olive", "greens", "--key", "olive"}},
    {"RenameToItsOwnKey", {"rename", "colours.xml", "/greens/olive", "olive"}},
};

INSTANTIATE_TEST_SUITE_P(Edit, UnchangingEditTest, ::testing::ValuesIn(kUnchangedCases),
                         [](const auto& info) { return info.param.m_sName; });

// Exit code 3 is the one a document that does not load gives too. The message carries the system's
// text for a missing file, and the hint repeats the file name in quotes.
TEST_F(KaldefTest, EditOfAMissingFileDoesNotCreateItAndSaysHow) {
  const ToolRun result = run({"add", "missing.xml", "r", "a"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sErr,
            "missing.xml: error: cannot open \"missing.xml\": No such file or directory; kaldef "
            "new \"missing.xml\" makes one\n");
  EXPECT_FALSE(std::filesystem::exists(path("missing.xml")));
}

struct DestinationCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;  // an edit of colours.xml, or of standard input
  bool m_boStdin;                        // the sample comes on standard input
  std::string m_sOutput;                 // where the result goes: a file, or - for stdout
};

class EditDestinationTest : public KaldefTest,
                            public ::testing::WithParamInterface<DestinationCase> {};

// An edit reads FILE or standard input and writes the result where it is told, the whole
// canonical document; the input file stays as it was.
TEST_P(EditDestinationTest, WritesTheResultThereAndLeavesTheInputAlone) {
  // Written even for the cases that read standard input, so that the checks for an untouched file
  // hold for the whole table.
  vWrite("colours.xml", sSampleBytes());
  const struct stat before = fileStatus(path("colours.xml"));
  const ToolRun result = run(GetParam().m_arguments,
                             {.m_stdin = GetParam().m_boStdin ? sSampleBytes() : std::string()});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sErr, "");
  // Brings both kinds of destination into one string, so the checks below need not know where the
  // document went. The /dev cases expect "-" as well, because their result arrives on the captured
  // standard output.
  const std::string written =
      GetParam().m_sOutput == "-" ? result.m_sOut : sRead(GetParam().m_sOutput);
  if (GetParam().m_sOutput != "-") {
    EXPECT_EQ(result.m_sOut, "");
  }
  EXPECT_EQ(sRead("colours.xml"), sSampleBytes());
  EXPECT_EQ(fileStatus(path("colours.xml")).st_ino, before.st_ino);
  // Feeds the result back on standard input. Finding the new name under /blues/navy shows that a
  // whole document was written and that it loads.
  const ToolRun shown = run({"get", "-", "/blues/navy", "name"}, {.m_stdin = written});
  EXPECT_EQ(shown.m_sOut, "Marine\n");
  EXPECT_EQ(run({"format", "--check", "-"}, {.m_stdin = written}).m_exitCode, 0);
}

// Without -o the result of a document from standard input goes to standard output. The option may
// stand before FILE or after the other arguments.
const DestinationCase kDestinationCases[] = {
    {"StandardInputToStandardOutput", {"set", "-", "navy", "--name", "Marine"}, true, "-"},
    {"StandardInputToAFile",
     {"set", "-", "navy", "--name", "Marine", "-o", "out.xml"},
     true,
     "out.xml"},
    {"FileToAnotherFile",
     {"set", "-o", "out.xml", "colours.xml", "/blues/navy", "--name=Marine"},
     false,
     "out.xml"},
    {"FileToStandardOutput",
     {"set", "colours.xml", "navy", "--name", "Marine", "-o", "-"},
     false,
     "-"},
    // Not a file that could be replaced: standard output itself, as a shell names it.
    {"FileToDevStdout",
     {"set", "colours.xml", "navy", "--name", "Marine", "-o", "/dev/stdout"},
     false,
     "-"},
    {"FileToDevFdOne",
     {"set", "colours.xml", "navy", "--name", "Marine", "-o", "/dev/fd/1"},
     false,
     "-"},
    // An existing OUTPUT is replaced.
    {"OverAnOutputThatExists",
     {"set", "colours.xml", "navy", "--name", "Marine", "-o", "colours.xml.bak"},
     false,
     "colours.xml.bak"},
};

INSTANTIATE_TEST_SUITE_P(Edit, EditDestinationTest, ::testing::ValuesIn(kDestinationCases),
                         [](const auto& info) { return info.param.m_sName; });

// A refused edit writes nothing anywhere.
TEST_F(KaldefTest, RefusedEditWritesNoOutput) {
  vWrite("colours.xml", sSampleBytes());
  // The root can never be removed, so this edit fails although the document loads; out.xml must
  // not appear, not even empty.
  ToolRun result = run({"remove", "colours.xml", "/", "-o", "out.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sErr, "colours.xml: error: the root \"/\" cannot be removed\n");
  EXPECT_FALSE(std::filesystem::exists(path("out.xml")));
  // Here the result would go to standard output, which has to stay empty so that a pipe receives
  // no part of a document.
  result = run({"remove", "-", "teal"}, {.m_stdin = sSampleBytes()});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
}

// new makes a document with only its root; an existing file is refused and left as it
// was, unless --force.
TEST_F(KaldefTest, NewMakesARootAndRefusesAnExistingFile) {
  // The exact bytes of a document without children: the root closes itself, and the description
  // that was not given is written as an empty attribute.
  const std::string kPalette =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<definition format=\"1\" id=\"palette\" name=\"Palette\" description=\"\"/>\n";
  ToolRun result = run({"new", "palette.xml", "--id", "palette", "--name=Palette"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(sRead("palette.xml"), kPalette);

  // This is not XML, so the refusal rests on the file being there and not on its content, and
  // --force has to replace it without needing a document that loads.
  vWrite("taken.xml", "keep me");
  result = run({"new", "taken.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sErr, "taken.xml: error: the file exists already; --force replaces it\n");
  EXPECT_EQ(sRead("taken.xml"), "keep me");
  result = run({"new", "--force", "taken.xml", "--id", "palette", "--name", "Palette"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  EXPECT_EQ(sRead("taken.xml"), kPalette);

  // The line break is expected as &#10; because an XML parser turns a raw line break in an
  // attribute value into a space, and the text would not survive being read back.
  result = run({"new", "-", "--description", "a\nb"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<definition format=\"1\" id=\"\" name=\"\" description=\"a&#10;b\"/>\n");
  // Only palette.xml and taken.xml may be left: no temporary file, and no file named "-" from the
  // last run.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_directory.pathGet()),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
}  // namespace kal::tools::test
