// kaldef format: canonical rewrites only when needed, and --check for CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// Valid but not as the writer writes it: no declaration, single quotes, attributes out of
// order, a comment, spacing, an entity for a plain character, CRLF line ends.
const std::string kLoose =
    "<!-- palette -->\r\n"
    "<definition name='Palette' id='p' >\r\n"
    "    <node description='#f00' id='red' name='R&#x6F;t'/>\r\n"
    "  <node id='blue'\r\n name=\"Bleu\" description=\"\"></node>\r\n"
    "</definition>\r\n";

const std::string kCanonical =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<definition format=\"1\" id=\"p\" name=\"Palette\" description=\"\">\n"
    "  <node id=\"blue\" name=\"Bleu\" description=\"\"/>\n"
    "  <node id=\"red\" name=\"Rot\" description=\"#f00\"/>\n"
    "</definition>\n";

bool boSameTimes(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The first run replaces the file (a new inode: written aside and renamed over it); the
// second finds it canonical and leaves the very same file untouched.
TEST_F(KaldefTest, NonCanonicalFileMadeCanonicalThenLeftAlone) {
  vWrite("palette.xml", kLoose);
  const struct stat before = fileStatus(path("palette.xml"));
  ToolRun result = run({"format", "-i", "palette.xml"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "palette.xml: note: 1 comment is not kept (first at 1:1)\n");
  EXPECT_EQ(sRead("palette.xml"), kCanonical);
  const struct stat formatted = fileStatus(path("palette.xml"));
  EXPECT_NE(formatted.st_ino, before.st_ino);

  result = run({"format", "-i", "palette.xml"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sErr, "");
  const struct stat again = fileStatus(path("palette.xml"));
  EXPECT_EQ(again.st_ino, formatted.st_ino);
  EXPECT_TRUE(boSameTimes(again, formatted));
  EXPECT_EQ(sRead("palette.xml"), kCanonical);
  // Nothing but the file itself is left in its directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_directory.pathGet()),
                          std::filesystem::directory_iterator()),
            1);
}

// Without -i, format prints the canonical form of each file in turn, as clang-format does,
// and changes no file.
TEST_F(KaldefTest, FormatPrintsToStandardOutputByDefault) {
  vWrite("loose.xml", kLoose);
  const struct stat before = fileStatus(path("loose.xml"));
  const ToolRun result = run({"format", "loose.xml", "loose.xml"});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sErr,
            "loose.xml: note: 1 comment is not kept (first at 1:1)\n"
            "loose.xml: note: 1 comment is not kept (first at 1:1)\n");
  EXPECT_EQ(result.m_sOut, kCanonical + kCanonical);
  EXPECT_EQ(sRead("loose.xml"), kLoose);
  EXPECT_TRUE(boSameTimes(fileStatus(path("loose.xml")), before));
}

TEST_F(KaldefTest, ShippedSampleIsCanonical) {
  const ToolRun result = run({"format", "--check", KALDEF_SAMPLE});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "");
}

// --check changes nothing, lists exactly the files that are not canonical, in operand
// order, and exits 1; a document that does not load is an error, not a listing, and its
// status 3 outweighs the 1.
TEST_F(KaldefTest, CheckListsNonCanonicalFilesAndChangesNothing) {
  vWrite("canonical.xml", kCanonical);
  vWrite("loose.xml", kLoose);
  vWrite("almost.xml", kCanonical.substr(0, kCanonical.size() - 1));  // no final newline
  vWrite("broken.xml", "<definition>");
  const struct stat looseBefore = fileStatus(path("loose.xml"));
  ToolRun result =
      run({"format", "loose.xml", "--check", "canonical.xml", "almost.xml", "broken.xml"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "loose.xml\nalmost.xml\n");
  EXPECT_EQ(result.m_sErr.rfind("broken.xml:1:13: error: ", 0), 0u) << result.m_sErr;
  EXPECT_EQ(sRead("loose.xml"), kLoose);
  EXPECT_EQ(sRead("almost.xml"), kCanonical.substr(0, kCanonical.size() - 1));
  const struct stat looseAfter = fileStatus(path("loose.xml"));
  EXPECT_EQ(looseAfter.st_ino, looseBefore.st_ino);
  EXPECT_TRUE(boSameTimes(looseAfter, looseBefore));

  result = run({"format", "--check", "canonical.xml", "-"}, {.m_stdin = kCanonical});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr, "");
}

// A file that does not load is reported and left as it is; the other files are still
// formatted.
TEST_F(KaldefTest, MalformedFileLeftAsItIsOthersFormatted) {
  const std::string broken = "<definition>\n  <node id='a' id='b'/>\n</definition>\n";
  vWrite("broken.xml", broken);
  vWrite("loose.xml", kLoose);
  const ToolRun result = run({"format", "-i", "broken.xml", "loose.xml"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr.rfind("broken.xml:2:", 0), 0u) << result.m_sErr;
  EXPECT_TRUE(result.m_sErr.ends_with("\nloose.xml: note: 1 comment is not kept (first at 1:1)\n"))
      << result.m_sErr;
  EXPECT_EQ(std::count(result.m_sErr.begin(), result.m_sErr.end(), '\n'), 2);
  EXPECT_EQ(sRead("broken.xml"), broken);
  EXPECT_EQ(sRead("loose.xml"), kCanonical);
}

TEST_F(KaldefTest, StandardInputFormattedToStandardOutput) {
  ToolRun result = run({"format", "--quiet", "-"}, {.m_stdin = kLoose});
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sOut, kCanonical);
  EXPECT_EQ(result.m_sErr, "");

  result = run({"format", "--check", "-"}, {.m_stdin = kLoose});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "<stdin>\n");
}

struct DroppedCase {
  const char* m_sName;
  std::string m_document;
  std::string m_sNote;  // after "<stdin>: note: "; empty for none
};

std::string sUtf16LittleEndian(std::string_view ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

class DroppedMarkupTest : public KaldefTest, public ::testing::WithParamInterface<DroppedCase> {};

// Every rewrite, format and the edits alike, says what it drops and where the first of it
// was, as the reader counts lines and columns; --quiet says nothing.
TEST_P(DroppedMarkupTest, RewriteNotesWhatItDrops) {
  const std::string sNote =
      GetParam().m_sNote.empty() ? "" : "<stdin>: note: " + GetParam().m_sNote + "\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"format", "-"}, {"set", "-", "/", "--name", "n"}}) {
    ToolRun result = run(arguments, {.m_stdin = GetParam().m_document});
    EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sErr, sNote) << arguments[0];
    std::vector<std::string> quiet = arguments;
    quiet.insert(quiet.begin() + 1, "--quiet");
    result = run(quiet, {.m_stdin = GetParam().m_document});
    EXPECT_EQ(result.m_exitCode, 0);
    EXPECT_EQ(result.m_sErr, "");
  }
}

const DroppedCase kDroppedCases[] = {
    {"CommentBeforeTheElement", "<?xml version=\"1.0\"?>\n<!-- a -->\n<definition id=\"r\"/>\n",
     "1 comment is not kept (first at 2:1)"},
    {"CommentsAndInstructionsAnywhere",
     "<definition id=\"r\">\n  <?app one?>\n  <node id=\"a\"><!-- x --></node>\n</definition>\n"
     "<!-- tail -->\n",
     "2 comments and 1 processing instruction are not kept (first at 2:3)"},
    {"InstructionsOnly", "<?app?><definition id=\"r\"><?app?></definition>",
     "2 processing instructions are not kept (first at 1:1)"},
    {"MarkupInsideACommentIsPartOfIt", "<definition id=\"r\"><!-- <?pi?> <node/> --></definition>",
     "1 comment is not kept (first at 1:20)"},
    {"AngleBracketInAnAttribute", "<definition id=\"r\" name=\"a>b\"><!--x--></definition>",
     "1 comment is not kept (first at 1:31)"},
    {"ColumnsCountCharacters",
     "<definition id=\"r\" name=\"\xC3\x84\xC3\x96\"><!--x--></definition>",
     "1 comment is not kept (first at 1:30)"},
    {"Latin1CountsOneCharacterAByte",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><definition id=\"r\" name=\"\xC4\xD6\">"
     "<!--x--></definition>",
     "1 comment is not kept (first at 1:73)"},
    {"Utf16AfterItsMark", sUtf16LittleEndian("<definition id=\"r\">\n<?pi?></definition>"),
     "1 processing instruction is not kept (first at 2:1)"},
    {"CrLfIsOneLineEnd", "<definition id=\"r\">\r\n\r\n  <!--x--></definition>",
     "1 comment is not kept (first at 3:3)"},
    {"NothingToDrop", "<definition id='r'>\n</definition>", ""},
};

INSTANTIATE_TEST_SUITE_P(Format, DroppedMarkupTest, ::testing::ValuesIn(kDroppedCases),
                         [](const auto& info) { return info.param.m_sName; });

// Trailing text is not silently dropped by a rewrite: the document is refused whole.
TEST_F(KaldefTest, TrailingTextIsRefusedNotDropped) {
  vWrite("trailing.xml", kCanonical + "more\n");
  ToolRun result = run({"format", "-i", "trailing.xml"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sErr.rfind("trailing.xml:6:1: error: ", 0), 0u) << result.m_sErr;
  EXPECT_EQ(sRead("trailing.xml"), kCanonical + "more\n");

  result = run({"format", "-"}, {.m_stdin = kCanonical + "more\n"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr.rfind("<stdin>:6:1: error: ", 0), 0u) << result.m_sErr;
}

}  // namespace
}  // namespace kal::tools::test
