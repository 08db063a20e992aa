// The command line itself: usage errors, --help and --version.
#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

using test::PrintTo;

const std::string kUsage =
    "Usage: kaldef check FILE...\n"
    "       kaldef show [--json] FILE [ID]\n"
    "       kaldef find FILE ID\n"
    "       kaldef format [--check] FILE...\n"
    "       kaldef --help | --version\n";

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
    {"FormatWithOnlyOption", {"format", "--check"}, "format takes [--check] FILE..."},
    {"ShowWithoutFile", {"show", "--json"}, "show takes [--json] FILE [ID]"},
    {"ShowWithThreeOperands", {"show", "a.xml", "x", "y"}, "show takes [--json] FILE [ID]"},
    {"FindWithoutId", {"find", "a.xml"}, "find takes FILE ID"},
    {"StandardInputTwice",
     {"check", "-", "a.xml", "-"},
     "standard input (-) can be read only once"},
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

// --help and --version win wherever they stand before "--", even beside operands that
// would be wrong on their own; they print on standard output and exit 0.
TEST_P(InformationTest, PrintsOnStandardOutputAndExitsZero) {
  const ToolRun result = run(GetParam().m_arguments);
  EXPECT_EQ(result.m_exitCode, 0);
  EXPECT_EQ(result.m_sErr, "");
  if (GetParam().m_boHelp) {
    EXPECT_EQ(result.m_sOut.substr(0, kUsage.size()), kUsage);
    EXPECT_NE(result.m_sOut.find("\nExit status: 0 success;"), std::string::npos);
    EXPECT_EQ(result.m_sOut.back(), '\n');
  } else {
    EXPECT_EQ(result.m_sOut, "kaldef 0.0.0\n");
  }
}

const InformationCase kInformationCases[] = {
    {"Help", {"--help"}, true},
    {"ShortHelp", {"-h"}, true},
    {"HelpAfterCommand", {"show", "--help"}, true},
    {"HelpAmongMissingFiles", {"check", "missing.xml", "--help"}, true},
    {"Version", {"--version"}, false},
    {"VersionAfterCommand", {"format", "--check", "--version"}, false},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, InformationTest, ::testing::ValuesIn(kInformationCases),
                         [](const auto& info) { return info.param.m_sName; });

// After "--" every argument is an operand, so a file may be named like an option.
TEST_F(KaldefTest, DoubleDashMakesOptionLikeNamesOperands) {
  vWrite("--json", sSampleBytes());
  const ToolRun result = run({"check", "--", "--json", "--help"});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr.rfind("--help: error: cannot open '--help': ", 0), 0u) << result.m_sErr;
}

// Output that cannot be written is an error, not a silent success.
TEST_F(KaldefTest, UnwritableStandardOutputFails) {
  const ToolRun result = run({"--version"}, {.m_stdin = {}, .m_boStdoutClosed = true});
  EXPECT_EQ(result.m_exitCode, 1);
  EXPECT_EQ(result.m_sErr, "kaldef: cannot write standard output: Bad file descriptor\n");
}

}  // namespace
}  // namespace kal::tools::test
