// The command line itself: usage errors, --help and --version.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

const std::string kUsage =
    "Usage: kaldef check FILE...\n"
    "       kaldef show [--json | --json-lines] FILE [ID]\n"
    "       kaldef find [--all] FILE ID | [--all] --name PATTERN FILE\n"
    "       kaldef get FILE ID id|name|description\n"
    "       kaldef paths FILE\n"
    "       kaldef diff FILE1 FILE2\n"
    "       kaldef format [--check | -i] FILE...\n"
    "       kaldef import FILE.json\n"
    "       kaldef add FILE PARENT-ID ID [NAME [DESCRIPTION]]\n"
    "       kaldef set FILE ID [--id NEW-ID] [--name NAME] [--description DESCRIPTION]\n"
    "       kaldef remove FILE ID\n"
    "       kaldef move FILE ID NEW-PARENT-ID\n"
    "       kaldef --help | --version\n";

// How the outline indents deep trees, in the words both --help and the kaldef guide use.
const std::string kIndentationRule =
    "Deeper than 32 levels the indentation stays at 32 levels and each line starts with "
    "[depth N].";

struct UsageErrorCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
  std::string m_sReason;  // the first line of standard error
};

class UsageErrorTest : public KaldefTest, public ::testing::WithParamInterface<UsageErrorCase> {};

// A usage error prints the reason and the usage on standard error, nothing on standard
// output, reads no file and exits 2.
TEST_P(UsageErrorTest, ExitsTwoWithReasonAndUsage) {
  vWrite("a.xml", "not a document");
  const ToolRun result = run(GetParam().m_arguments);
  EXPECT_EQ(result.m_exitCode, 2);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr,
            "kaldef: " + GetParam().m_sReason + "\n" + kUsage + "Run 'kaldef --help' for more.\n");
}

const UsageErrorCase kUsageErrorCases[] = {
    {"NoArguments", {}, "no command given"},
    {"UnknownCommand", {"frobnicate", "a.xml"}, "unknown command \"frobnicate\""},
    {"CommandNameCaseMatters", {"Check", "a.xml"}, "unknown command \"Check\""},
    {"OptionOfAnotherCommand", {"check", "--json", "a.xml"}, "unknown option \"--json\" for check"},
    {"UnknownShortOption", {"format", "-c", "a.xml"}, "unknown option \"-c\" for format"},
    {"CheckWithoutFile", {"check"}, "check takes FILE..."},
    {"FormatWithOnlyOption", {"format", "--check"}, "format takes [--check | -i] FILE..."},
    {"FormatCheckAndInPlace",
     {"format", "--check", "-i", "a.xml"},
     "format takes [--check | -i] FILE..."},
    {"FormatInPlaceOfStandardInput",
     {"format", "-i", "-"},
     "format -i changes files in place, not standard input"},
    {"ShowWithoutFile", {"show", "--json"}, "show takes [--json | --json-lines] FILE [ID]"},
    {"ShowWithThreeOperands",
     {"show", "a.xml", "x", "y"},
     "show takes [--json | --json-lines] FILE [ID]"},
    {"ShowInTwoForms",
     {"show", "--json", "--json-lines", "a.xml"},
     "show takes [--json | --json-lines] FILE [ID]"},
    {"FlagWithValue", {"show", "--json=yes", "a.xml"}, "unknown option \"--json=yes\" for show"},
    {"FindWithoutId",
     {"find", "a.xml"},
     "find takes [--all] FILE ID | [--all] --name PATTERN FILE"},
    {"FindByNameAndId",
     {"find", "--name", "R*", "a.xml", "red"},
     "find takes [--all] FILE ID | [--all] --name PATTERN FILE"},
    {"GetUnknownField", {"get", "a.xml", "x", "colour"}, "get takes FILE ID id|name|description"},
    {"SetWithoutChange",
     {"set", "a.xml", "x"},
     "set takes FILE ID [--id NEW-ID] [--name NAME] [--description DESCRIPTION]"},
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
    {"EditOfStandardInput",
     {"remove", "-", "x"},
     "remove changes a file in place, not standard input"},
    {"StandardInputTwice",
     {"check", "-", "a.xml", "-"},
     "standard input (-) can be read only once"},
    {"DiffOfStandardInputWithItself",
     {"diff", "-", "-"},
     "standard input (-) can be read only once"},
    {"HelpWithOperand", {"--help", "extra"}, "--help takes no other arguments"},
    {"VersionWithOperand", {"--version", "extra"}, "--version takes no other arguments"},
    {"HelpAmongOperands",
     {"check", "missing.xml", "--help"},
     "unknown option \"--help\" for check"},
    {"VersionAfterCommand",
     {"format", "--check", "--version"},
     "unknown option \"--version\" for format"},
    {"ControlCharactersInArgumentEscaped", {"chec\nk"}, "unknown command \"chec\\nk\""},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, UsageErrorTest, ::testing::ValuesIn(kUsageErrorCases),
                         [](const auto& info) { return info.param.m_sName; });

struct InformationCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
  bool m_boHelp;  // --help; otherwise --version
};

class InformationTest : public KaldefTest, public ::testing::WithParamInterface<InformationCase> {};

// --help and --version stand alone, or --help right after a command; they print on
// standard output and exit 0.
TEST_P(InformationTest, PrintsOnStandardOutputAndExitsZero) {
  const ToolRun result = run(GetParam().m_arguments);
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sErr, "");
  if (GetParam().m_boHelp) {
    EXPECT_EQ(result.m_sOut.substr(0, kUsage.size()), kUsage);
    EXPECT_NE(result.m_sOut.find("\nExit status: 0 success; 1 not found"), std::string::npos);
    EXPECT_EQ(result.m_sOut.back(), '\n');
  } else {
    EXPECT_EQ(result.m_sOut, "kaldef 0.0.0\n");
  }
}

const InformationCase kInformationCases[] = {
    {"Help", {"--help"}, true},
    {"ShortHelp", {"-h"}, true},
    {"HelpAfterCommand", {"show", "--help"}, true},
    {"Version", {"--version"}, false},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, InformationTest, ::testing::ValuesIn(kInformationCases),
                         [](const auto& info) { return info.param.m_sName; });

// After "--" every argument is an operand, so a file may be named like an option.
TEST_F(KaldefTest, DoubleDashMakesOptionLikeNamesOperands) {
  vWrite("--json", sSampleBytes());
  const ToolRun result = run({"check", "--", "--json", "--help"});
  EXPECT_EQ(result.m_exitCode, 3);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr.rfind("--help: error: cannot open '--help': ", 0), 0u) << result.m_sErr;
}

// "-" names standard input only where a FILE stands: as an identifier it is an operand
// like any other, with or without "--" before it.
TEST_F(KaldefTest, DashAsIdentifierBesideStandardInput) {
  const std::string document = "<definition id=\"r\"><node id=\"-\"/></definition>";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"find", "-", "-"}, {"find", "--", "-", "-"}}) {
    const ToolRun result = run(arguments, {.m_stdin = document});
    EXPECT_EQ(result.m_exitCode, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sOut, "/-\n");
  }
}

// Whitespace and the guide's code marks aside, the same words.
std::string sWords(std::string text) {
  std::erase(text, '`');
  std::string words;
  for (const char c : text) {
    const bool boSpace = c == ' ' || c == '\n';
    if (!boSpace || (!words.empty() && words.back() != ' ')) {
      words += boSpace ? ' ' : c;
    }
  }
  return words;
}

TEST_F(KaldefTest, HelpAndGuideStateTheIndentationRuleAlike) {
  const ToolRun result = run({"--help"});
  EXPECT_NE(sWords(result.m_sOut).find(kIndentationRule), std::string::npos) << result.m_sOut;
  EXPECT_NE(sWords(sFileRead(KALDEF_GUIDE)).find(kIndentationRule), std::string::npos);
}

// Output that cannot be written is an error, not a silent success.
TEST_F(KaldefTest, UnwritableStandardOutputFails) {
  const ToolRun result = run({"--version"}, {.m_stdin = {}, .m_boStdoutClosed = true});
  EXPECT_EQ(result.m_exitCode, 4);
  EXPECT_EQ(result.m_sErr, "kaldef: cannot write standard output: Bad file descriptor\n");
}

}  // namespace
}  // namespace kal::tools::test
