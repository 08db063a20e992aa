// How the commands that change files replace them: interrupted, over the file size
// limit, and for a file of another owner.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "ToolProcess.h"

namespace kal::tools::test {
namespace {

// Not canonical (single quotes, no declaration), so that format -i rewrites it, and big
// enough that the rewrite takes a while.
std::string sBigLooseDocument() {
  std::string document = "<definition id='big'>\n";
  const std::string description(96, 'd');
  for (int i = 0; i < 150000; ++i) {
    document += "<node id='n" + std::to_string(i) + "' description='" + description + "'/>\n";
  }
  return document + "</definition>\n";
}

class InterruptedSaveTest : public KaldefTest {
 protected:
  InterruptedSaveTest() : m_document(sBigLooseDocument()) { vWrite("big.xml", m_document); }

  // The name of the tool's temporary file as soon as it appears, with the tool stopped;
  // empty when the tool ended first. Files named in `known` are not it.
  std::string sTemporaryCatch(ToolChild& tool, const std::vector<std::string>& known = {}) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : kal::test::directoryNamesGet(m_directory.pathGet())) {
        if (name != "big.xml" && std::find(known.begin(), known.end(), name) == known.end()) {
          ::kill(tool.pid(), SIGSTOP);
          return name;
        }
      }
      siginfo_t ended{};
      if (::waitid(P_PID, static_cast<id_t>(tool.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) !=
              0 ||
          ended.si_pid != 0) {
        return {};
      }
    }
    return {};
  }

  std::string m_document;
};

class InterruptSignalTest : public InterruptedSaveTest,
                            public ::testing::WithParamInterface<int> {};

// The tool removes its temporary file and then ends by the signal, as it would have
// without cleaning up; the file is as it was. Standard output, redirected to a file named
// like a temporary in the same directory, stays.
TEST_P(InterruptSignalTest, TemporaryRemovedAndFileLeftAsItWas) {
  const std::string output = ".output.tmp";
  ToolChild tool(m_directory.pathGet(), {"format", "-i", "big.xml"}, path(output));
  const std::string temporary = sTemporaryCatch(tool, {output});
  ASSERT_NE(temporary, "") << "the tool ended before its temporary file was seen";
  ::kill(tool.pid(), GetParam());
  ::kill(tool.pid(), SIGCONT);
  EXPECT_EQ(tool.wait(), 128 + GetParam());
  EXPECT_EQ(kal::test::directoryNamesGet(m_directory.pathGet()),
            (std::vector<std::string>{output, "big.xml"}));
  EXPECT_EQ(sRead("big.xml"), m_document);
}

INSTANTIATE_TEST_SUITE_P(Save, InterruptSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A signal at any point of the run, while the document loads, while the temporary is
// made, written, flushed or renamed, or after: the file is the old document or the whole
// new one, and no temporary is left. The status says which: 0 exactly when the new one
// is in place, so a signal after the save no longer turns it into a death by signal. The
// points are spread over the run's length.
TEST_F(InterruptedSaveTest, SignalAtAnyPointLeavesTheOldOrTheNewFileAlone) {
  const ToolRun canonical = run({"format", "--quiet", "big.xml"});
  ASSERT_EQ(canonical.m_exitCode, 0);
  // How long a whole save takes here, to spread the points over.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run({"format", "--quiet", "big.xml", "-o", "copy.xml"}).m_exitCode, 0);
  const auto runCost = std::chrono::steady_clock::now() - started;
  std::filesystem::remove(path("copy.xml"));

  constexpr int kPoints = 12;
  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int point = 0; point <= kPoints; ++point) {
    ToolChild tool(m_directory.pathGet(), {"format", "--quiet", "-i", "big.xml"});
    std::this_thread::sleep_for(runCost * point / kPoints);
    const int signal = kSignals[point % 3];
    ::kill(tool.pid(), signal);
    const int status = tool.wait();
    EXPECT_TRUE(status == 0 || status == 128 + signal) << "point " << point << ": " << status;
    EXPECT_EQ(kal::test::directoryNamesGet(m_directory.pathGet()),
              std::vector<std::string>{"big.xml"})
        << "point " << point;
    const std::string now = sRead("big.xml");
    EXPECT_EQ(now, status == 0 ? canonical.m_sOut : m_document) << "point " << point;
    if (now != m_document) {
      vWrite("big.xml", m_document);
    }
  }
}

// A temporary file left by a crash says which file it was meant to replace.
TEST_F(InterruptedSaveTest, TemporaryIsNamedAfterItsTarget) {
  ToolChild tool(m_directory.pathGet(), {"format", "-i", "big.xml"});
  const std::string temporary = sTemporaryCatch(tool);
  ASSERT_NE(temporary, "") << "the tool ended before its temporary file was seen";
  EXPECT_EQ(temporary.rfind(".big.xml.", 0), 0u) << temporary;
  EXPECT_TRUE(temporary.ends_with(".tmp")) << temporary;
  EXPECT_GT(temporary.size(), std::string(".big.xml..tmp").size()) << temporary;
}

struct OverLimitCase {
  const char* m_sName;
  std::vector<std::string> m_arguments;
};

using test::PrintTo;

class OverLimitTest : public KaldefTest, public ::testing::WithParamInterface<OverLimitCase> {};

// Beyond `ulimit -f` the write fails (the tool is not killed by SIGXFSZ), the reason is
// the system's, the file is left as it was and no temporary remains.
TEST_P(OverLimitTest, WriteFailsWithTheSystemsReason) {
  const std::string document = sSampleBytes();
  vWrite("colours.xml", document);
  const ToolRun result = run(GetParam().m_arguments, {.m_fileSizeLimit = 512});
  EXPECT_EQ(result.m_exitCode, 4);
  EXPECT_EQ(result.m_sOut, "");
  EXPECT_EQ(result.m_sErr,
            "colours.xml: error: cannot replace the file: File too large; it is left as it was\n");
  EXPECT_EQ(sRead("colours.xml"), document);
  EXPECT_EQ(kal::test::directoryNamesGet(m_directory.pathGet()),
            std::vector<std::string>{"colours.xml"});
}

const OverLimitCase kOverLimitCases[] = {
    {"Add", {"add", "colours.xml", "blues", "teal"}},
    {"Set", {"set", "colours.xml", "navy", "--name", "Marine"}},
    {"Remove", {"remove", "colours.xml", "olive"}},
};

INSTANTIATE_TEST_SUITE_P(Save, OverLimitTest, ::testing::ValuesIn(kOverLimitCases),
                         [](const auto& info) { return info.param.m_sName; });

TEST_F(KaldefTest, FormatInPlaceOverTheLimitIsReported) {
  vWrite("loose.xml", sBigLooseDocument());
  const ToolRun result = run({"format", "-i", "loose.xml"}, {.m_fileSizeLimit = 1 << 20});
  EXPECT_EQ(result.m_exitCode, 4);
  EXPECT_EQ(result.m_sErr,
            "loose.xml: error: cannot replace the file: File too large; it is left as it was\n");
  EXPECT_EQ(kal::test::directoryNamesGet(m_directory.pathGet()),
            std::vector<std::string>{"loose.xml"});
}

// A full disk: the tool runs in a mount namespace of its own, on a small file system that
// holds the file and not much more; nothing outlives the test.
TEST_F(KaldefTest, FullDiskWriteFailsWithTheSystemsReason) {
  std::filesystem::create_directory(path("disk"));
  const std::string sScript =
      "cd '" + m_directory.pathGet().string() +
      "' && unshare --mount sh -c '"
      "mount -t tmpfs -o size=12k tmpfs disk 2>/dev/null || exit 77; "
      "cp \"" KALDEF_SAMPLE
      "\" disk/colours.xml && head -c 8192 /dev/zero >disk/fill 2>/dev/null; "
      "(cd disk && \"" KALDEF_PATH
      "\" add colours.xml blues teal Teal \"#008080\" 2>../err); "
      "echo $? >status; cp disk/colours.xml after.xml; ls -A disk >left'";
  const int status = std::system(sScript.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "no mount namespace with a small file system here";
  }
  ASSERT_EQ(status, 0);
  EXPECT_EQ(sRead("status"), "4\n");
  EXPECT_EQ(sRead("err"),
            "colours.xml: error: cannot replace the file: No space left on device; it is left "
            "as it was\n");
  EXPECT_EQ(sRead("after.xml"), sSampleBytes());
  EXPECT_EQ(sRead("left"), "colours.xml\nfill\n");
}

// Replacing a file keeps its owner and group where the process may set them: as root,
// always.
TEST_F(KaldefTest, ReplacedFileKeepsOwnerAndGroup) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another user";
  }
  vWrite("colours.xml", sSampleBytes());
  ASSERT_EQ(::chown(path("colours.xml").c_str(), 1234, 5678), 0);
  const ToolRun result = run({"set", "colours.xml", "navy", "--name", "Marine"});
  ASSERT_EQ(result.m_exitCode, 0) << result.m_sErr;
  const struct stat status = fileStatus(path("colours.xml"));
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 5678u);
}

}  // namespace
}  // namespace kal::tools::test
