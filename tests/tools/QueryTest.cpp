// kaldef find --all and --name, get, paths, show --json-lines and diff.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// Names for glob patterns, and the identifier "x" three times at different depths.
const std::string kNamesDocument =
    "<definition id=\"root\" name=\"Root\">\n"
    "  <node id=\"x\" name=\"Rot\">\n"
    "    <node id=\"x\" name=\"K\xC3\xB6nigsblau\"/>\n"
    "  </node>\n"
    "  <node id=\"b\" name=\"Rose\">\n"
    "    <node id=\"b1\" name=\"a*b\"/>\n"
    "    <node id=\"b2\" name=\"[x]\"/>\n"
    "  </node>\n"
    "  <node id=\"c\" name=\"\">\n"
    "    <node id=\"x\" name-base64=\"/3Jvdw==\"/>\n"
    "  </node>\n"
    "</definition>\n";

// gtest builds a new fixture object for each test, so names.xml is written anew before the body
// runs and no test sees what another left. The tests then name the file by its bare relative name
// in their commands and expect the same bare name at the start of the messages.
class QueryTest : public KaldefTest {
 protected:
  QueryTest() { vWrite("names.xml", kNamesDocument); }
};

// In the search order: level by level, each level in key order.
TEST_F(QueryTest, FindAllListsEveryMatchInSearchOrder) {
  // The three matches tell the search order apart from a depth-first walk. Level one gives /x;
  // level two gives /c/x and then /x/x, because key c sorts before x, although /x/x lies below the
  // first match. A depth-first walk in key order would print /c/x first.
  ToolRun result = run({"find", "--all", "names.xml", "x"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "/x\n/c/x\n/x/x\n");
  // --first takes the head of that same order, so it must give the shallow /x and not /c/x.
  result = run({"find", "--first", "names.xml", "x"});
  EXPECT_EQ(result.m_sOut, "/x\n");
  // With neither option, several matches are an error. The paths then go to standard error as
  // notes, in the order --all prints them, which lets a user copy one into the next command.
  result = run({"find", "names.xml", "x"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sErr,
            "names.xml: error: 3 nodes have the identifier \"x\"; name one by its key path, or "
            "give --first for the first\nnames.xml: note: /x\nnames.xml: note: /c/x\n"
            "names.xml: note: /x/x\n");
  // No match is an error even with --all: exit status 1 and a message, not an empty list with
  // status 0.
  result = run({"find", "--all", "names.xml", "teal"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "names.xml: error: no node has the identifier \"teal\"\n");
}

// An identifier of several nodes names none: the refusal lists where they are. --first
// takes the first in search order; a key path names any of them.
TEST_F(QueryTest, IdentifierOfSeveralNodesIsRefusedUnlessFirst) {
  ToolRun result = run({"get", "names.xml", "x", "name"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr,
            "names.xml: error: 3 nodes have the identifier \"x\"; name one by its key path, or "
            "give --first for the first\n"
            "names.xml: note: /x\n"
            "names.xml: note: /c/x\n"
            "names.xml: note: /x/x\n");
  // /x is the node named "Rot"; its child with the same identifier is "Königsblau". The printed
  // name therefore shows which node was taken.
  result = run({"get", "--first", "names.xml", "x", "name"});
  EXPECT_EQ(result.m_sOut, "Rot\n");
  result = run({"get", "names.xml", "/x/x", "name"});
  EXPECT_EQ(result.m_sOut, "K\xC3\xB6nigsblau\n");
  // This name was given in base64 because its first byte, FF, is not UTF-8. show escapes that byte
  // as \xFF, and the description, which the document leaves out, appears as "".
  result = run({"show", "names.xml", "/c/x"});
  EXPECT_EQ(result.m_sOut, "\"x\" \"\\xFFrow\" \"\"\n");
  // The refusal holds for a command that changes the tree as well. Standard output stays empty, so
  // whatever reads it gets no half-meant document.
  result = run({"remove", "-", "x"}, {.m_stdin = kNamesDocument});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
}

// Past ten paths the refusal says how many more there are.
TEST_F(KaldefTest, RefusalOfAManyNodeIdentifierStopsListingAtTen) {
  std::string document = "<definition id=\"r\">";
  // Counting from 10 keeps the number at two digits, so the keys k10 to k21 sort as text in the
  // same order as they were made. With plain i, k10 and k11 would sort before k2 and the tenth
  // path listed would be another one. The key attribute is needed because without it a node's key
  // is its identifier, and all twelve would share x.
  for (int i = 0; i < 12; ++i) {
    document += "<node key=\"k" + std::to_string(10 + i) + "\" id=\"x\"/>";
  }
  const ToolRun result = run({"show", "-", "x"}, {.m_stdin = document + "</definition>"});
  EXPECT_EQ(result.m_exitCode, 1);
  // Twelve matches less the ten listed, k10 to k19, leave the "2 more". Only the end of the
  // message is compared; the error line and the first nine notes are not checked here.
  EXPECT_TRUE(
      result.m_sErr.ends_with("<stdin>: note: /k19\n"
                              "<stdin>: note: and 2 more, which find --all lists\n"))
      << result.m_sErr;
}

// One row of the pattern table. The name becomes part of the gtest test name, so it must be unique
// and hold only letters, digits and underscores. An empty m_sPaths stands for "no match" and also
// decides the exit status the test expects.
struct GlobCase {
  const char* m_sName;
  std::string m_sPattern;
  std::string m_sPaths;  // what find --all --name prints
};

// The parameter interface is added to QueryTest, not put in its place, so that names.xml exists
// for every pattern.
class GlobTest : public QueryTest, public ::testing::WithParamInterface<GlobCase> {};

TEST_P(GlobTest, MatchesWholeNames) {
  // The pattern is an argument of its own, so the empty pattern reaches the tool as an empty
  // argument and not as a missing one.
  const ToolRun result = run({"find", "--all", "--name", GetParam().m_sPattern, "names.xml"});
  // The expected status follows from the row: 1 when no path is listed, else 0. The tool's
  // standard error is shown on failure, since it gives the reason for an unexpected status.
  EXPECT_EQ(result.m_exitCode, GetParam().m_sPaths.empty() ? 1 : 0) << result.m_sErr;
  EXPECT_EQ(result.m_sOut, GetParam().m_sPaths);
}

// A pattern must cover the whole name. "[P-S]o[a-t]" takes "Rot" but neither "Root" nor "Rose",
// which are a character longer, and the literal "[x" fails to match "[x]" for the same reason.
// "R[!o]*" finds nothing because Root, Rot and Rose all have o in second place. In "[[]x[]]" the
// first set holds only [ and the last only ], since a ] directly after the opening bracket belongs
// to the set. The ö is two bytes, C3 B6, yet one ? covers it.
const GlobCase kGlobCases[] = {
    {"Literal", "Rot", "/x\n"},
    {"StarAnywhere", "R*", "/\n/b\n/x\n"},
    {"StarMatchesNothingToo", "Ro*t", "/\n/x\n"},
    {"QuestionIsOneCharacterNotOneByte", "K?nigsblau", "/x/x\n"},
    {"BracketSet", "R[eo]?e", "/b\n"},
    {"BracketRange", "[P-S]o[a-t]", "/x\n"},
    {"NegatedBracket", "R[!o]*", ""},
    {"EscapedStar", "a\\*b", "/b/b1\n"},
    {"BracketHoldingBracket", "[[]x[]]", "/b/b2\n"},
    {"UnclosedBracketIsLiteral", "[x", ""},
    {"EmptyPatternMatchesEmptyName", "", "/c\n"},
    {"InvalidByteIsACharacter", "?row", "/c/x\n"},
    {"CaseMatters", "rot", ""},
};

// The tests appear as Find/GlobTest.MatchesWholeNames/Literal and so on; without the name function
// gtest would number them.
INSTANTIATE_TEST_SUITE_P(Find, GlobTest, ::testing::ValuesIn(kGlobCases),
                         [](const auto& info) { return info.param.m_sName; });

// Unlike an identifier, a name pattern with several matches is not refused. "R*" matches /, /b and
// /x, and the first in search order is printed with status 0. The option is also tried in its
// joined form, --name=R*.
TEST_F(QueryTest, FindByNameWithoutAllGivesTheFirst) {
  ToolRun result = run({"find", "--name=R*", "names.xml"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "/\n");
  result = run({"find", "--name", "Teal", "names.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sErr, "names.xml: error: no node has a name that matches \"Teal\"\n");
}

// The text exactly, line breaks and bytes that are not UTF-8 included, and a newline.
TEST_F(KaldefTest, GetPrintsOneTextRaw) {
  ToolRun result = run({"get", KALDEF_SAMPLE, "reds", "description"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "Couleurs chaudes\nWarm colours\n");
  // The node is found by its identifier: its key is lime, as the path /greens/lime shows
  // elsewhere.
  result = run({"get", KALDEF_SAMPLE, "chartreuse", "id"});
  EXPECT_EQ(result.m_sOut, "chartreuse\n");
  // The byte FF comes out as it is, where show would print the four characters \xFF.
  result = run({"get", "-", "x", "name"},
               {.m_stdin = "<definition><node id=\"x\" name-base64=\"/3Jvdw==\"/></definition>"});
  EXPECT_EQ(result.m_sOut, "\xFFrow\n");
  result = run({"get", KALDEF_SAMPLE, "teal", "name"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
}

// Outline order goes depth first: /blues/navy comes straight after /blues and before /greens. That
// differs from find, which goes level by level. The paths are built from keys, so the node with
// the identifier chartreuse appears as /greens/lime.
TEST_F(KaldefTest, PathsListsEveryNodeInOutlineOrder) {
  const ToolRun result = run({"paths", KALDEF_SAMPLE});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut,
            "/\n/blues\n/blues/navy\n/blues/royal\n/greens\n/greens/lime\n/greens/olive\n"
            "/reds\n/reds/crimson\n/reds/vermilion\n");
}

// Each line has its node's depth and key; --path adds its whole key path.
TEST_F(KaldefTest, JsonLinesGiveEachNodeWithDepthAndKey) {
  // Depth is counted from the root of the document, not from the node shown: greens has depth 1
  // here although it is the first line.
  ToolRun result = run({"show", "--json-lines", KALDEF_SAMPLE, "greens"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut,
            "{\"format\": 1, \"depth\": 1, \"key\": \"greens\", \"id\": \"greens\", "
            "\"name\": \"Greens\", \"description\": \"\"}\n"
            "{\"format\": 1, \"depth\": 2, \"key\": \"lime\", \"id\": \"chartreuse\", "
            "\"name\": \"Chartreuse\", \"description\": \"#7fff00, listed as “lime” before\"}\n"
            "{\"format\": 1, \"depth\": 2, \"key\": \"olive\", \"id\": \"olive\", "
            "\"name\": \"Olive\", \"description\": \"#808000\"}\n");
  // The key decodes to "a/b" and a line feed. In the path both are percent-encoded, as %2F and
  // %0A, so a slash within a key cannot be taken for a level. The key field gives the text itself,
  // and the root has no key field.
  result = run({"show", "--json-lines", "--path", "-"},
               {.m_stdin = "<definition id=\"r\"><node key-base64=\"YS9iCg==\" id=\"t\" "
                           "name-base64=\"/w==\"/></definition>"});
  EXPECT_EQ(
      result.m_sOut,
      "{\"format\": 1, \"path\": \"/\", \"depth\": 0, \"id\": \"r\", \"name\": \"\", "
      "\"description\": \"\"}\n"
      "{\"format\": 1, \"path\": \"/a%2Fb%0A\", \"depth\": 1, \"key\": \"a/b\\n\", \"id\": \"t\", "
      "\"name-base64\": \"/w==\", \"description\": \"\"}\n");
}

// The sample is the old side in before.xml; a test derived from this fixture supplies the other
// side itself.
class DiffTest : public KaldefTest {
 protected:
  DiffTest() { vWrite("before.xml", sSampleBytes()); }
};

// The exit status carries the result: 0 for equal trees, 1 for a difference and, as
// TroubleExitsTwo checks, 2 when a side cannot be compared.
TEST_F(DiffTest, EqualTreesPrintNothingAndExitZero) {
  // The same tree in another layout is equal: trees are compared, not bytes.
  vWrite("after.xml", sSampleBytes() + "<!-- a comment -->\n");
  const ToolRun result = run({"diff", "before.xml", "after.xml"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "");
}

// One line per node, by key path in key order; a subtree that only one side has gives a
// line for each of its nodes; texts are escaped as show escapes them.
TEST_F(DiffTest, OneLinePerChangedNodeInKeyOrder) {
  // Nodes pair by key path. lime keeps its key while all its texts change, so it gives one "~"
  // line with the three texts in the order id, name, description. navy changes its name alone.
  // royal stays as it was and only gains a child, so neither it nor blues gets a line.
  vWrite("after.xml",
         "<definition id=\"colours\" name=\"Colours\" description=\"Screen colours by family\">\n"
         "  <node id=\"blues\" name=\"Blues\" description=\"Kühle Farben\">\n"
         "    <node id=\"navy\" name=\"Marine\" description=\"#000080\"/>\n"
         "    <node id=\"royal\" name=\"Königsblau\" description=\"#4169e1\">\n"
         "      <node id=\"sky\" name=\"Sky\" description=\"\"/>\n"
         "    </node>\n"
         "  </node>\n"
         "  <node id=\"aqua\" name=\"Aqua\" description=\"tab&#9;here\">\n"
         "    <node id=\"cyan\"/>\n"
         "  </node>\n"
         "  <node id=\"greens\" name=\"Greens\" description=\"\">\n"
         "    <node key=\"lime\" id=\"lime\" name=\"Lime\" description=\"new\"/>\n"
         "  </node>\n"
         "</definition>\n");
  const ToolRun result = run({"diff", "before.xml", "after.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sErr, "");
  // aqua is third from last in the document but comes first here, because the order is that of the
  // keys and not of the file.
  EXPECT_EQ(result.m_sOut,
            "+ /aqua \"aqua\" \"Aqua\" \"tab\\there\"\n"
            "+ /aqua/cyan \"cyan\" \"\" \"\"\n"
            "~ /blues/navy name \"Navy\" -> \"Marine\"\n"
            "+ /blues/royal/sky \"sky\" \"Sky\" \"\"\n"
            "~ /greens/lime id \"chartreuse\" -> \"lime\", name \"Chartreuse\" -> \"Lime\", "
            "description \"#7fff00, listed as “lime” before\" -> \"new\"\n"
            "- /greens/olive \"olive\" \"Olive\" \"#808000\"\n"
            "- /reds \"reds\" \"Rouges\" \"Couleurs chaudes\\nWarm colours\"\n"
            "- /reds/crimson \"crimson\" \"Crimson\" \"#dc143c\"\n"
            "- /reds/vermilion \"vermilion\" \"朱色\" \"#e34234\"\n");
}

// The same changes as objects, one a line: texts that are not UTF-8 in base64, a changed
// node with its changed texts only, a rename as one object.
TEST_F(DiffTest, JsonGivesOneObjectAChange) {
  // greens gets the new key verts with its content unchanged, so one object covers the node and
  // its two children. The object stands at the old path: /greens falls between /blues/navy and
  // /reds, while /verts would have come after /teal.
  vWrite("after.xml",
         "<definition id=\"colours\" name=\"Colours\" description=\"Screen colours by family\">\n"
         "  <node id=\"blues\" name=\"Blues\" description=\"Kühle Farben\">\n"
         "    <node id=\"navy\" name-base64=\"/w==\" description=\"#000080\"/>\n"
         "    <node id=\"royal\" name=\"Königsblau\" description=\"#4169e1\"/>\n"
         "  </node>\n"
         "  <node key=\"verts\" id=\"greens\" name=\"Greens\" description=\"\">\n"
         "    <node key=\"lime\" id=\"chartreuse\" name=\"Chartreuse\" "
         "description=\"#7fff00, listed as “lime” before\"/>\n"
         "    <node id=\"olive\" name=\"Olive\" description=\"#808000\"/>\n"
         "  </node>\n"
         "  <node id=\"teal\"/>\n"
         "</definition>\n");
  const ToolRun result = run({"diff", "--json", "before.xml", "after.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut,
            "{\"format\": 1, \"change\": \"changed\", \"path\": \"/blues/navy\", \"old\": "
            "{\"name\": \"Navy\"}, \"new\": {\"name-base64\": \"/w==\"}}\n"
            "{\"format\": 1, \"change\": \"renamed\", \"path\": \"/greens\", \"to\": "
            "\"/verts\"}\n"
            "{\"format\": 1, \"change\": \"removed\", \"path\": \"/reds\", \"old\": {\"id\": "
            "\"reds\", \"name\": \"Rouges\", \"description\": \"Couleurs chaudes\\nWarm "
            "colours\"}}\n"
            "{\"format\": 1, \"change\": \"removed\", \"path\": \"/reds/crimson\", \"old\": "
            "{\"id\": \"crimson\", \"name\": \"Crimson\", \"description\": \"#dc143c\"}}\n"
            "{\"format\": 1, \"change\": \"removed\", \"path\": \"/reds/vermilion\", \"old\": "
            "{\"id\": \"vermilion\", \"name\": \"朱色\", \"description\": \"#e34234\"}}\n"
            "{\"format\": 1, \"change\": \"added\", \"path\": \"/teal\", \"new\": {\"id\": "
            "\"teal\", \"name\": \"\", \"description\": \"\"}}\n");
}

// One object a match or a path; a key path is always UTF-8 (%XX), a text may be base64.
TEST_F(QueryTest, FindAndPathsAsJson) {
  ToolRun result = run({"find", "--all", "--json", "names.xml", "x"});
  EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
  // Splits the output at its line feeds: "a\nb\n" gives "a" and "b". Text after the last line feed
  // is dropped, so a last object without its newline would make the count 2 and fail the check
  // below.
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> all;
    for (std::size_t at = 0, end; (end = result.m_sOut.find('\n', at)) != std::string::npos;
         at = end + 1) {
      all.push_back(result.m_sOut.substr(at, end - at));
    }
    return all;
  }();
  // This must be an ASSERT, since the next check reads lines[0], which does not exist when the
  // output is empty.
  ASSERT_EQ(lines.size(), 3u) << result.m_sOut;
  EXPECT_EQ(lines[0].rfind("{\"format\": 1, \"path\": \"/x\", \"key\": \"x\", \"id\": \"x\", ", 0),
            0u)
      << lines[0];
  vWrite("keys.xml",
         "<definition id=\"r\"><node key=\"a/b\" id=\"t\" name-base64=\"/w==\"/></definition>");
  result = run({"find", "--json", "keys.xml", "t"});
  EXPECT_EQ(result.m_sOut,
            "{\"format\": 1, \"path\": \"/a%2Fb\", \"key\": \"a/b\", \"id\": \"t\", "
            "\"name-base64\": \"/w==\", \"description\": \"\"}\n");
  result = run({"paths", "--json", "keys.xml"});
  EXPECT_EQ(result.m_sOut,
            "{\"format\": 1, \"path\": \"/\"}\n{\"format\": 1, \"path\": \"/a%2Fb\"}\n");
}

// One row of the move table. Both sides hold only the children of the root; the test wraps them in
// the same root element, so the root itself cannot differ. m_sDiff is the whole expected output.
struct MoveCase {
  const char* m_sName;
  std::string m_sBefore;  // the root's children
  std::string m_sAfter;
  std::string m_sDiff;
};

// Derived from KaldefTest and not from DiffTest, because each row brings its own old side.
class DiffMoveTest : public KaldefTest, public ::testing::WithParamInterface<MoveCase> {};

// A move alone still counts as a difference, so the status is 1 in every row.
TEST_P(DiffMoveTest, MovedSubtreesTakeOneLine) {
  vWrite("before.xml", "<definition id=\"r\">" + GetParam().m_sBefore + "</definition>");
  vWrite("after.xml", "<definition id=\"r\">" + GetParam().m_sAfter + "</definition>");
  const ToolRun result = run({"diff", "before.xml", "after.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sErr, "");
  EXPECT_EQ(result.m_sOut, GetParam().m_sDiff);
}

// The child y makes the subtree two nodes, so a move told in one line differs from a removal or
// addition told node by node. The string must be defined above the table: objects in one source
// file are initialised in the order of their definition, and the table's rows are built from it.
const std::string kX = "<node id=\"x\" name=\"X\"><node id=\"y\"/></node>";

// In the first row x leaves a for b. The texts of a and b are unchanged, so neither gets a line,
// and y goes unnamed within the move. In MovedAndCopied both /b/x and /c/x are new and only /a/x
// is gone; /b/x comes first in key order and takes the pair, which leaves /c/x as the addition.
const MoveCase kMoveCases[] = {
    {"Moved", "<node id=\"a\">" + kX + "</node><node id=\"b\"/>",
     "<node id=\"a\"/><node id=\"b\">" + kX + "</node>", "moved /a/x -> /b/x\n"},
    // The key alone changed, under the same parent.
    {"Renamed", "<node key=\"k1\" id=\"x\"/>", "<node key=\"k2\" id=\"x\"/>",
     "renamed /k1 -> /k2\n"},
    // The identifier is part of the subtree: a new one makes it another subtree.
    {"NewKeyAndIdentifierIsNoRename", "<node id=\"lime\"/>", "<node id=\"limette\"/>",
     "- /lime \"lime\" \"\" \"\"\n+ /limette \"limette\" \"\" \"\"\n"},
    // Equal subtrees pair in key order: the first removed with the first added.
    {"TwoEqualSubtreesMoved",
     "<node id=\"a\">" + kX + "</node><node id=\"b\">" + kX +
         "</node><node id=\"c\"/><node id=\"d\"/>",
     "<node id=\"a\"/><node id=\"b\"/><node id=\"c\">" + kX + "</node><node id=\"d\">" + kX +
         "</node>",
     "moved /a/x -> /c/x\nmoved /b/x -> /d/x\n"},
    // One subtree moved and one more copy added: the copy is added, node by node.
    {"MovedAndCopied", "<node id=\"a\">" + kX + "</node><node id=\"b\"/><node id=\"c\"/>",
     "<node id=\"a\"/><node id=\"b\">" + kX + "</node><node id=\"c\">" + kX + "</node>",
     "moved /a/x -> /b/x\n+ /c/x \"x\" \"X\" \"\"\n+ /c/x/y \"y\" \"\" \"\"\n"},
    // Changed on the way, the subtree is no longer the one that left.
    {"MovedAndEditedInside", "<node id=\"a\">" + kX + "</node><node id=\"b\"/>",
     "<node id=\"a\"/><node id=\"b\"><node id=\"x\" name=\"X\"><node id=\"y\" "
     "name=\"Y\"/></node></node>",
     "- /a/x \"x\" \"X\" \"\"\n- /a/x/y \"y\" \"\" \"\"\n"
     "+ /b/x \"x\" \"X\" \"\"\n+ /b/x/y \"y\" \"Y\" \"\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Diff, DiffMoveTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return info.param.m_sName; });

TEST_F(DiffTest, NoMovesGivesEveryNodesLine) {
  vWrite("after.xml", sSampleBytes());
  // Makes the new side with the tool itself: greens becomes a child of royal. If this failed, the
  // files would be equal and the comparisons would mean nothing, hence the ASSERT.
  ASSERT_EQ(run({"move", "after.xml", "greens", "royal"}).m_exitCode, 0);
  EXPECT_EQ(run({"diff", "before.xml", "after.xml"}).m_sOut,
            "moved /greens -> /blues/royal/greens\n");
  // Without move detection the same pair gives six lines, three nodes added and three removed. The
  // added ones come first because /blues/royal/greens sorts before /greens.
  const ToolRun result = run({"diff", "--no-moves", "before.xml", "after.xml"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut,
            "+ /blues/royal/greens \"greens\" \"Greens\" \"\"\n"
            "+ /blues/royal/greens/lime \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” "
            "before\"\n"
            "+ /blues/royal/greens/olive \"olive\" \"Olive\" \"#808000\"\n"
            "- /greens \"greens\" \"Greens\" \"\"\n"
            "- /greens/lime \"chartreuse\" \"Chartreuse\" \"#7fff00, listed as “lime” before\"\n"
            "- /greens/olive \"olive\" \"Olive\" \"#808000\"\n");
}

// As diff: 2 when a side cannot be compared, both sides reported.
TEST_F(DiffTest, TroubleExitsTwo) {
  vWrite("broken.xml", "<definition>");
  // Both sides are faulty in different ways: one file does not exist, the other document ends
  // before its element is closed. The second must be reported although the first has already
  // failed.
  const ToolRun result = run({"diff", "missing.xml", "-"}, {.m_stdin = "<definition>"});
  EXPECT_EQ(result.m_exitCode, 2);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr.rfind("missing.xml: error: cannot open ", 0), 0u) << result.m_sErr;
  // "<definition>" is 12 characters long, so column 13 is the place just after it, where the input
  // ends. The leading line feed in the pattern shows that this message begins a line of its own
  // after the first one.
  EXPECT_NE(result.m_sErr.find("\n<stdin>:1:13: error: "), std::string::npos) << result.m_sErr;
}

// Here standard input is the old side. Its root has no description, which compares as an empty
// text, and no children, so blues is an addition. The root's own line comes before those of its
// descendants.
TEST_F(DiffTest, StandardInputAgainstAFile) {
  const ToolRun result = run({"diff", "-", "before.xml"},
                             {.m_stdin = "<definition id=\"colours\" name=\"Colours\"/>"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut.rfind("~ / description \"\" -> \"Screen colours by family\"\n"
                                "+ /blues \"blues\" ",
                                0),
            0u)
      << result.m_sOut;
}

}  // namespace
}  // namespace kal::tools::test
