// How kaldef reads its inputs, in the shell: every input (standard input, a pipe, a FIFO,
// a process substitution) is read once, as it arrives, and refused at its first bad
// byte, so an endless input that is no document ends the tool at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

struct ShellRun {
  std::string m_sOutput;   // standard output and standard error
  long m_peakKibibytes{};  // the largest resident size of any process the command ran
};

// Runs `sCommand` with bash in the test's directory; $KALDEF names the tool.
ShellRun shellRun(const std::filesystem::path& directory, const std::string& sCommand) {
  const std::string sScript =
      "cd '" + directory.string() + "' && KALDEF='" KALDEF_PATH "' && { " + sCommand + "; } 2>&1";
  const std::string sQuoted = "bash -c \"" + sScript + "\"";
  FILE* const pPipe = ::popen(sQuoted.c_str(), "r");
  EXPECT_NE(pPipe, nullptr);
  ShellRun run;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, pPipe)) != 0;) {
    run.m_sOutput.append(block, got);
  }
  ::pclose(pPipe);
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  run.m_peakKibibytes = usage.ru_maxrss;
  return run;
}

class InputTest : public KaldefTest {
 protected:
  ShellRun shell(const std::string& sCommand) const {
    return shellRun(m_directory.pathGet(), sCommand);
  }
};

// Read whole, standard input would grow without bound here; it is refused at its first
// byte instead, and the pipe's writer ends with it. A timeout stops a tool that waits.
TEST_F(InputTest, EndlessStandardInputThatIsNoDocumentFailsAtOnceInLittleMemory) {
  const ShellRun run = shell("yes | timeout 60 \\$KALDEF check -; echo status \\${PIPESTATUS[1]}");
  EXPECT_EQ(run.m_sOutput,
            "<stdin>:1:1: error: text is not allowed outside the document element\nstatus 3\n");
  EXPECT_LT(run.m_peakKibibytes, 256 * 1024);
}

TEST_F(InputTest, EndlessZerosByNameFailAtOnce) {
  const ShellRun run = shell("timeout 60 \\$KALDEF check /dev/zero; echo status \\$?");
  EXPECT_EQ(run.m_sOutput, "/dev/zero:1:1: error: a NUL byte is not allowed\nstatus 3\n");
}

// A process substitution can be read only once: the document it delivers is judged.
TEST_F(InputTest, ProcessSubstitutionOfACanonicalFileIsCanonical) {
  vWrite("sample.xml", sSampleBytes());
  const ShellRun run =
      shell("timeout 60 \\$KALDEF format --check <(cat sample.xml); echo status \\$?");
  EXPECT_EQ(run.m_sOutput, "status 0\n");
}

// A FIFO delivers its bytes once; reading it again would wait for a writer for ever.
// Without options format prints the canonical form; -i finds it canonical, writes nothing.
TEST_F(InputTest, FormatOfAFifoReadsItOnceAndDoesNotHang) {
  vWrite("sample.xml", sSampleBytes());
  ASSERT_EQ(::mkfifo(path("pipe.xml").c_str(), 0600), 0);
  for (const std::string sOptions : {"--check ", "-i ", ""}) {
    const ShellRun run = shell("(cat sample.xml > pipe.xml &) && timeout 60 \\$KALDEF format " +
                               sOptions + "pipe.xml; echo status \\$?");
    EXPECT_EQ(run.m_sOutput, (sOptions.empty() ? sSampleBytes() : "") + "status 0\n") << sOptions;
  }
}

// Junk after the document element is refused on every kind of input, as in a file.
TEST_F(InputTest, JunkAfterTheDocumentIsRefusedOnEveryInput) {
  vWrite("junk.xml", "<definition/>\njunk\n");
  const std::string sExpected =
      ":2:1: error: only comments, processing instructions and white space may follow the "
      "document element\nstatus 3\n";
  EXPECT_EQ(shell("\\$KALDEF check junk.xml; echo status \\$?").m_sOutput, "junk.xml" + sExpected);
  EXPECT_EQ(shell("cat junk.xml | \\$KALDEF check -; echo status \\$?").m_sOutput,
            "<stdin>" + sExpected);
  ASSERT_EQ(::mkfifo(path("pipe.xml").c_str(), 0600), 0);
  EXPECT_EQ(
      shell("(cat junk.xml > pipe.xml &) && \\$KALDEF check pipe.xml; echo status \\$?").m_sOutput,
      "pipe.xml" + sExpected);
}

}  // namespace
}  // namespace kal::tools::test
