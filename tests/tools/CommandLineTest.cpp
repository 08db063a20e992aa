// The command line itself: usage errors, --help and --version.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

// How the outline indents deep trees, in the words both --help and the kaldef guide use.
const std::string kIndentationRule =
    "Deeper than 32 levels the indentation stays at 32 levels and each line starts with "
    "[depth N].";

// Serves two tests: the usage errors look up the first argument here to know which help the hint
// must name, and the documentation check runs the help of each entry. A command left out would be
// expected to get the general hint, and its options would go unchecked.
const std::vector<std::string> kCommands = {"new",  "check",  "show",   "find", "get", "paths",
                                            "diff", "format", "import", "add",  "set", "remove",
                                            "move", "rename", "edit",   "merge"};

// One wrong command line with the reason expected for it. The name becomes part of the test's
// name, so it must be unique in the table and hold only letters, digits or underscores.
struct UsageErrorCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
  // Held without the "kaldef: " before it and the line break after it, which the test adds.
  std::string m_sReason;  // the first line of standard error
};

// Joins the tool fixture with a case from GetParam, so one test body serves the whole table.
class UsageErrorTest : public KaldefTest, public ::testing::WithParamInterface<UsageErrorCase> {};

// A usage error prints the reason and where to read on (the command's help when a command
// was named) on standard error, nothing on standard output, reads no file and exits 2.
TEST_P(UsageErrorTest, ExitsTwoWithReasonAndWhereToReadOn) {
  // Most cases name this file. Its content is no document, so a tool that read it before judging
  // the arguments would report a malformed file, for which check exits 3, and the comparison with
  // 2 would fail.
  vWrite("a.xml", "not a document");
  const std::vector<std::string>& arguments = GetParam().m_arguments;
  // The test for empty comes first because front() needs an element. Only the first argument
  // counts, and its case matters: "check" leads to its own help, while "Check" and "frobnicate"
  // lead to the general one.
  const bool boCommandNamed =
      !arguments.empty() && std::count(kCommands.begin(), kCommands.end(), arguments.front()) > 0;
  const ToolRun result = run(arguments);
  EXPECT_EQ(result.m_exitCode, 2);
  EXPECT_EQ(result.m_sOut, "");
  // The whole text is compared, so an extra line fails too. For {"check"} it is "kaldef: check
  // takes FILE..." and then "Try 'kaldef check --help' for more information."
  EXPECT_EQ(result.m_sErr, "kaldef: " + GetParam().m_sReason + "\nTry 'kaldef " +
                               (boCommandNamed ? arguments.front() + " " : "") +
                               "--help' for more information.\n");
}

// In the expected reasons a byte that is not valid UTF-8 stands as \x and two upper-case hex
// digits, and a line break as \n. For "\xC3(" only the lead byte, which lacks its continuation, is
// escaped; the parenthesis after it stays.
const UsageErrorCase kUsageErrorCases[] = {
    {"NoArguments", {}, "no command given"},
    {"UnknownCommand", {"frobnicate", "a.xml"}, "unknown command \"frobnicate\""},
    {"CommandNameCaseMatters", {"Check", "a.xml"}, "unknown command \"Check\""},
    {"OptionOfAnotherCommand",
     {"check", "--json", "a.xml"},
     "unknown option \"--json\" for check (an operand that starts with - goes after --)"},
    {"UnknownShortOption",
     {"format", "-c", "a.xml"},
     "unknown option \"-c\" for format (an operand that starts with - goes after --)"},
    {"CheckWithoutFile", {"check"}, "check takes FILE..."},
    {"FormatWithOnlyOption",
     {"format", "--check"},
     "format takes [--check | -i | -o OUTPUT] [--quiet] FILE..."},
    {"FormatCheckAndInPlace",
     {"format", "--check", "-i", "a.xml"},
     "format takes [--check | -i | -o OUTPUT] [--quiet] FILE..."},
    {"FormatInPlaceOfStandardInput",
     {"format", "-i", "-"},
     "format -i changes files in place, not standard input"},
    {"ShowWithoutFile",
     {"show", "--json"},
     "show takes [--json | --json-lines [--path]] [--first] FILE [NODE]"},
    {"ShowWithThreeOperands",
     {"show", "a.xml", "x", "y"},
     "show takes [--json | --json-lines [--path]] [--first] FILE [NODE]"},
    {"ShowInTwoForms",
     {"show", "--json", "--json-lines", "a.xml"},
     "--json and --json-lines exclude each other"},
    {"FlagWithValue",
     {"show", "--json=yes", "a.xml"},
     "unknown option \"--json=yes\" for show (an operand that starts with - goes after --)"},
    {"FindWithoutId",
     {"find", "a.xml"},
     "find takes [--all | --first] [--json] FILE ID | [--all] [--json] --name PATTERN FILE"},
    {"FindByNameAndId",
     {"find", "--name", "R*", "a.xml", "red"},
     "find takes [--all | --first] [--json] FILE ID | [--all] [--json] --name PATTERN FILE"},
    {"GetUnknownField",
     {"get", "a.xml", "x", "colour"},
     "unknown field \"colour\": get takes id, name or description"},
    {"SetWithoutChange", {"set", "a.xml", "x"}, "set needs --id, --name or --description"},
    {"SetValueMissing", {"set", "a.xml", "x", "--name"}, "--name needs a value"},
    {"SetValueTwice", {"set", "a.xml", "x", "--name", "a", "--name=b"}, "--name given twice"},
    {"AddIllFormedIdentifier",
     {"add", "a.xml", "p", "bad\xFF"},
     "ID is not valid UTF-8: \"bad\\xFF\""},
    {"AddIllFormedDescription",
     {"add", "a.xml", "p", "c", "name", "\xED\xA0\x80"},  // a surrogate
     "DESCRIPTION is not valid UTF-8: \"\\xED\\xA0\\x80\""},
    {"SetIllFormedName",
     {"set", "a.xml", "x", "--name=\xC3("},
     "--name is not valid UTF-8: \"\\xC3(\""},
    {"FormatInTwoForms",
     {"format", "-i", "-o", "b.xml", "a.xml"},
     "format takes [--check | -i | -o OUTPUT] [--quiet] FILE..."},
    {"FormatOutputOfTwoFiles",
     {"format", "-o", "b.xml", "a.xml", "a.xml"},
     "format -o writes one FILE"},
    {"PathWithoutJsonLines", {"show", "--path", "a.xml"}, "--path goes with --json-lines"},
    {"EmptyOutput",
     {"add", "-o", "", "a.xml", "/", "x"},
     "-o needs a file name (- for standard output), not an empty one"},
    {"FindAllAndFirst",
     {"find", "--all", "--first", "a.xml", "x"},
     "--all and --first exclude each other"},
    {"DiffGitWithTwoOperands",
     {"diff", "--git", "a.xml", "a.xml"},
     "diff takes [--no-moves] [--json] FILE1 FILE2 | --git PATH FILE1 HEX MODE FILE2 HEX MODE"},
    {"MergeGitWithOutput",
     {"merge", "--git", "-o", "m.xml", "a.xml", "a.xml", "a.xml"},
     "merge --git writes the result into OURS; -o goes without it"},
    {"EditOfStandardInputWithEditsThere",
     {"edit", "-"},
     "standard input (-) can be read only once: edit reads its edits there unless -f SCRIPT "
     "names a file"},
    {"RenameIllFormedKey",
     {"rename", "a.xml", "x", "k\xFF"},
     "NEW-KEY is not valid UTF-8: \"k\\xFF\""},
    {"NewWithoutFile",
     {"new", "--id", "r"},
     "new takes [--force] [--id ID] [--name NAME] [--description TEXT] FILE"},
    {"NewIllFormedName",
     {"new", "a.xml", "--name", "\xFF"},
     "--name is not valid UTF-8: \"\\xFF\""},
    {"OutputOfAnotherCommand",
     {"check", "-o", "b.xml", "a.xml"},
     "unknown option \"-o\" for check (an operand that starts with - goes after --)"},
    {"StandardInputTwice",
     {"check", "-", "a.xml", "-"},
     "standard input (-) can be read only once"},
    {"DiffOfStandardInputWithItself",
     {"diff", "-", "-"},
     "standard input (-) can be read only once"},
    {"HelpWithOperand", {"--help", "extra"}, "--help takes no other arguments"},
    {"VersionWithOperand", {"--version", "extra"}, "--version takes no other arguments"},
    {"VersionAfterCommand",
     {"format", "--check", "--version"},
     "unknown option \"--version\" for format (an operand that starts with - goes after --)"},
    {"ControlCharactersInArgumentEscaped", {"chec\nk"}, "unknown command \"chec\\nk\""},
};

// The lambda names each test after its case instead of its index, so a failure points at the row
// and rows can be reordered without renaming tests.
INSTANTIATE_TEST_SUITE_P(CommandLine, UsageErrorTest, ::testing::ValuesIn(kUsageErrorCases),
                         [](const auto& info) { return info.param.m_sName; });

struct InformationCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
  std::string m_sStart;   // how standard output starts
  std::string m_sWithin;  // and a piece of it
};

class InformationTest : public KaldefTest, public ::testing::WithParamInterface<InformationCase> {};

// --help and --version stand alone, or --help right after a command; they print on
// standard output and exit 0.
TEST_P(InformationTest, PrintsOnStandardOutputAndExitsZero) {
  const ToolRun result = run(GetParam().m_arguments);
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sErr, "");
  // rfind with position 0 can match only at the very start, so it gives 0 for a text that starts
  // this way and npos for any other, without searching the rest.
  EXPECT_EQ(result.m_sOut.rfind(GetParam().m_sStart, 0), 0u) << result.m_sOut;
  EXPECT_NE(result.m_sOut.find(GetParam().m_sWithin), std::string::npos) << result.m_sOut;
  EXPECT_EQ(result.m_sOut.back(), '\n');
}

// A piece that begins with a line break must stand at the start of a line. In HelpAmongOperands
// the test creates no missing.xml: exit status 0 and an empty standard error show that --help wins
// before the operand is opened.
const InformationCase kInformationCases[] = {
    {"Help", {"--help"}, "Usage: kaldef new ", "\nExit status: 0 success; 1 not found"},
    {"ShortHelp", {"-h"}, "Usage: kaldef new ", "\nCommands ("},
    // A command's help: its usage, every option, and an example.
    {"HelpAfterCommand",
     {"show", "--help"},
     "Usage: kaldef show [--json | --json-lines [--path]] [--first] FILE [NODE]\n",
     "\n  --path                with --json-lines, each line also with its whole key\n"
     "                        path\n"},
    {"ShortHelpAfterCommand", {"add", "-h"}, "Usage: kaldef add ", "\nExample:\n  kaldef add "},
    {"HelpAmongOperands", {"check", "missing.xml", "--help"}, "Usage: kaldef check ", "FILE..."},
    {"Version", {"--version"}, "kaldef " KALDEF_VERSION "\n", ""},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, InformationTest, ::testing::ValuesIn(kInformationCases),
                         [](const auto& info) { return info.param.m_sName; });

// After "--" every argument is an operand, so a file may be named like an option.
TEST_F(KaldefTest, DoubleDashMakesOptionLikeNamesOperands) {
  // Only --json is created. The missing --help must then fail as a file: taken as an option it
  // would print the help and exit 0, and --json taken as one would be a usage error with status 2.
  vWrite("--json", sSampleBytes());
  const ToolRun result = run({"check", "--", "--json", "--help"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "");
  // check reports in operand order, so a complaint about --json would come first and break this
  // match. The system's reason after the last colon is left open.
  EXPECT_EQ(result.m_sErr.rfind("--help: error: cannot open \"--help\": ", 0), 0u) << result.m_sErr;
}

// "-" names standard input only where a FILE stands: as an identifier it is an operand
// like any other, with or without "--" before it.
TEST_F(KaldefTest, DashAsIdentifierBesideStandardInput) {
  // The first "-" is the FILE and the second the ID. Were both taken for standard input, the tool
  // would refuse to read it twice and exit 2.
  const std::string document = "<definition id=\"r\"><node id=\"-\"/></definition>";
  // The first list spells out its type because the element type of the braced range is deduced
  // from it; the second is then converted to the same type.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"find", "-", "-"}, {"find", "--", "-", "-"}}) {
    const ToolRun result = run(arguments, {.m_stdin = document});
    EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sOut, "/-\n");
  }
}

// Whitespace and the guide's code marks aside, the same words.
std::string sWords(std::string text) {
  // The guide sets words in backticks that the help prints bare, so they go before the spaces are
  // counted.
  std::erase(text, '`');
  std::string words;
  for (const char c : text) {
    const bool boSpace = c == ' ' || c == '\n';
    // A space is kept only after a word, so a run shrinks to one space and leading space vanishes:
    // "\n  a\n  b" becomes "a b". A run at the end still leaves one space, which does no harm to a
    // search for a piece within the text.
    if (!boSpace || (!words.empty() && words.back() != ' ')) {
      words += boSpace ? ' ' : c;
    }
  }
  return words;
}

// The two texts may wrap at different places, so both pass through sWords. The rule itself does
// not, and so must be written with single spaces and no backticks.
TEST_F(KaldefTest, HelpAndGuideStateTheIndentationRuleAlike) {
  const ToolRun result = run({"--help"});
  EXPECT_NE(sWords(result.m_sOut).find(kIndentationRule), std::string::npos) << result.m_sOut;
  EXPECT_NE(sWords(sFileRead(KALDEF_GUIDE)).find(kIndentationRule), std::string::npos);
}

// Blank lines stay as empty strings, but the line break that ends the text adds none: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    result.push_back(line);
  }
  return result;
}

// The synopsis at the top of the guide is the usage --help prints, line for line.
TEST_F(KaldefTest, GuideSynopsisIsTheUsage) {
  std::vector<std::string> usage;
  for (std::string line : lines(run({"--help"}).m_sOut)) {
    // The usage ends at the first blank line; the rest of the help is not part of the synopsis.
    if (line.empty()) {
      break;
    }
    // Cuts what stands before the command, such as "Usage: " on the first line. Each line up to
    // the blank one must hold "kaldef ": without it find gives npos and substr throws
    // std::out_of_range, which fails the test.
    usage.push_back(line.substr(line.find("kaldef ")));
  }
  const std::string guide = sFileRead(KALDEF_GUIDE);
  // The 8 is the length of the opening fence with its line break, so the slice starts at the first
  // synopsis line.
  const std::size_t start = guide.find("```text\n") + 8;
  // The slice ends just before the closing fence, and its last line break adds no empty entry, so
  // both lists have one entry per usage line.
  EXPECT_EQ(lines(guide.substr(start, guide.find("```", start) - start)), usage);
}

// The option as roff writes it in the man page: bold, each '-' escaped.
std::string sRoffOption(const std::string& option) {
  // \fB switches to bold and \fR back to roman; a bare '-' may be set as a hyphen, hence the
  // escape. "--json" becomes "\fB\-\-json\fR".
  std::string roff = "\\fB";
  for (const char c : option) {
    roff += c == '-' ? std::string("\\-") : std::string(1, c);
  }
  return roff + "\\fR";
}

// Every option a command's help lists is in the guide and in the man page.
TEST_F(KaldefTest, EveryOptionOfTheHelpIsDocumented) {
  const std::string guide = sFileRead(KALDEF_GUIDE);
  const std::string manual = sFileRead(KALDEF_MANUAL);
  for (const std::string& command : kCommands) {
    const ToolRun help = run({command, "--help"});
    // Stops here, since without a proper help text there would be no option lines to check and the
    // loop below could pass with nothing compared.
    ASSERT_EQ(help.m_exitCode, 0) << command;
    EXPECT_NE(manual.find("\\fB" + command + "\\fR"), std::string::npos) << command;
    for (const std::string& line : lines(help.m_sOut)) {
      // An option line has exactly two spaces before its dash. Descriptions that run on are
      // indented deeper and are skipped, as is the line for --help itself.
      if (!line.starts_with("  -") || line.starts_with("  -h, --help")) {
        continue;
      }
      // Takes the first word after the indentation. In "  --path                with" the next
      // space is at 8, so 8 - 2 = 6 characters give "--path".
      const std::string option = line.substr(2, line.find(' ', 2) - 2);
      // The backtick is matched only in front, so an option shown together with its value in one
      // code mark is found too. The man page must have the option alone in bold.
      EXPECT_NE(guide.find("`" + option), std::string::npos) << command << " " << option;
      EXPECT_NE(manual.find(sRoffOption(option)), std::string::npos) << command << " " << option;
    }
  }
}

// Output that cannot be written is an error, not a silent success.
TEST_F(KaldefTest, UnwritableStandardOutputFails) {
  // --version needs no file and no input, so the closed output is the one thing that can fail.
  // Status 4 keeps this apart from a usage error, 2, and a file that fails check, 3.
  const ToolRun result = run({"--version"}, {.m_stdin = {}, .m_boStdoutClosed = true});
  EXPECT_EQ(result.m_exitCode, 4);
  EXPECT_EQ(result.m_sErr, "kaldef: cannot write standard output: Bad file descriptor\n");
}

}  // namespace
}  // namespace kal::tools::test
