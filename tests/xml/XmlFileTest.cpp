// The path forms: reading a whole file, and replacing a file atomically, so that a write
// that fails part-way leaves the old file as it was and no other file behind, and one
// that is killed part-way leaves only a private temporary, which the next save removes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "TreeSupport.h"
#include "support/AllocationControl.h"
#include "support/FileBytes.h"
#include "support/TemporaryDirectory.h"

namespace kal::definition::test {
namespace {

using kal::test::directoryNamesGet;
using kal::test::sFileRead;
using kal::test::TemporaryDirectory;
using kal::test::vFileWrite;

using namespace std::string_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Holds a tree of 1000 children, whose document must stay well above the 4096 bytes that the
// limited child processes may write; a smaller one would be saved whole and those tests would
// prove nothing.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 1000; ++i) {
      childAdd(m_tree, "child" + std::to_string(i), "child" + std::to_string(i), "name");
    }
  }

  // Follows a symbolic link to its target and drops the file type, leaving the permission, set-id
  // and sticky bits.
  static mode_t modeGet(const std::string& sPath) {
    struct stat status {};
    EXPECT_EQ(::stat(sPath.c_str(), &status), 0);
    return status.st_mode & 07777;
  }

  Node m_tree;
  TemporaryDirectory m_directory;
  // Must be declared after m_directory, from which it is initialized.
  const std::string m_sPath = m_directory.sFileGet("tree.xml");
};

TEST_F(FileTest, ReadsAFileWithCommentsAndInstructionsAfterTheDocument) {
  vFileWrite(m_sPath, "<definition id=\"r\"/>\n<!-- saved -->\n<?tool x?>\n");
  Node node;
  ASSERT_TRUE(XmlDocument(node).boRead(m_sPath));
  EXPECT_EQ(node.item().sIdGet(), "r");
}

TEST_F(FileTest, UsesThePathsLengthNotATerminator) {
  vFileWrite(m_sPath, "<definition id=\"r\"/>");
  // The views passed below end inside this longer string. Code that took their data as a C string
  // would use "tree.xml-and-more": the read would find no file, and the write would show up in the
  // listing.
  const std::string sLonger = m_sPath + "-and-more";
  Node node;
  EXPECT_TRUE(XmlDocument(node).boRead(std::string_view(sLonger).substr(0, m_sPath.size())));
  ASSERT_TRUE(XmlDocument(m_tree).boWrite(std::string_view(sLonger).substr(0, m_sPath.size())));
  EXPECT_THAT(directoryNamesGet(m_directory.pathGet()), ::testing::ElementsAre("tree.xml"));
}

TEST_F(FileTest, RefusesPathsThatCannotBeRead) {
  const std::string sMissing = m_directory.sFileGet("missing.xml");
  Node node;
  ReadResult result;
  EXPECT_FALSE(XmlDocument(node).boRead(sMissing, result));
  EXPECT_THAT(result.m_sMessage, StartsWith("cannot open '" + sMissing + "'"));
  EXPECT_EQ(result.m_line, 0u);
  // A directory can be opened for reading and fails only when it is read, hence the different
  // message.
  EXPECT_FALSE(XmlDocument(node).boRead(m_directory.pathGet().string(), result));
  EXPECT_THAT(result.m_sMessage, StartsWith("cannot read"));
  EXPECT_FALSE(XmlDocument(node).boRead("", result));
}

TEST_F(FileTest, RefusesPathsWithAZeroByte) {
  vFileWrite(m_sPath, "<definition/>");
  Node node;
  // The s suffix keeps the zero byte and what follows it. A plain literal would end there, and the
  // path would be that of the existing file, which can be read.
  EXPECT_FALSE(XmlDocument(node).boRead(m_sPath + "\0.xml"s));
  EXPECT_FALSE(XmlDocument(m_tree).boWrite(m_sPath + "\0.xml"s));
  EXPECT_EQ(sFileRead(m_sPath), "<definition/>");
}

TEST_F(FileTest, ANewFileGetsTheDefaultModeLessTheUmask) {
  // The umask belongs to the whole process, so it is put back before an assertion can leave the
  // test. 0666 without the bits of 027 is the 0640 expected below.
  const mode_t previous = ::umask(027);
  const bool boWritten = XmlDocument(m_tree).boWrite(m_sPath);
  ::umask(previous);
  ASSERT_TRUE(boWritten);
  EXPECT_EQ(modeGet(m_sPath), 0640u);
}

TEST_F(FileTest, AReplacedFileKeepsItsMode) {
  vFileWrite(m_sPath, "old");
  // An unusual mode, which a new file under the common umask 022 would not get (0644).
  ASSERT_EQ(::chmod(m_sPath.c_str(), 0604), 0);
  ASSERT_TRUE(XmlDocument(m_tree).boWrite(m_sPath));
  EXPECT_EQ(modeGet(m_sPath), 0604u);
  EXPECT_EQ(sFileRead(m_sPath), sDocumentWrite(m_tree));
  EXPECT_THAT(directoryNamesGet(m_directory.pathGet()), ::testing::ElementsAre("tree.xml"));
}

TEST_F(FileTest, ASymbolicLinkIsFollowedAndStaysALink) {
  std::filesystem::create_directory(m_directory.pathGet() / "real");
  vFileWrite(m_directory.sFileGet("real/tree.xml"), "old");
  const std::string sLink = m_directory.sFileGet("link.xml");
  // The link's text is relative, so it counts from the directory that holds the link, not from the
  // working directory.
  std::filesystem::create_symlink("real/tree.xml", sLink);
  ASSERT_TRUE(XmlDocument(m_tree).boWrite(sLink));
  EXPECT_TRUE(std::filesystem::is_symlink(sLink));
  EXPECT_EQ(sFileRead(m_directory.sFileGet("real/tree.xml")), sDocumentWrite(m_tree));

  const std::string sDangling = m_directory.sFileGet("dangling.xml");
  // The directory exists but new.xml does not, so the save has to create the file the link names.
  std::filesystem::create_symlink("real/new.xml", sDangling);
  ASSERT_TRUE(XmlDocument(m_tree).boWrite(sDangling));
  EXPECT_EQ(sFileRead(m_directory.sFileGet("real/new.xml")), sDocumentWrite(m_tree));
}

TEST_F(FileTest, RefusesTargetsThatAreNoFileOrHaveNoDirectory) {
  EXPECT_FALSE(XmlDocument(m_tree).boWrite(m_directory.pathGet().string()));
  EXPECT_FALSE(XmlDocument(m_tree).boWrite(m_directory.sFileGet("missing/tree.xml")));
  EXPECT_FALSE(XmlDocument(m_tree).boWrite(""));
  EXPECT_THAT(directoryNamesGet(m_directory.pathGet()), ::testing::IsEmpty());
}

// The child process may write only a few kilobytes; the write fails part-way with EFBIG
// (the signal that would end the process is ignored).
TEST_F(FileTest, AWriteFailingPartWayLeavesTheOldFileAndNoStrayFile) {
  vFileWrite(m_sPath, "old content");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit and the signal setting change the child alone. It leaves through _exit, which
  // destroys no fixture member, so the directory stays for the parent to inspect. Exit code 0
  // means that the limit was set and the write reported failure.
  if (child == 0) {
    const rlimit limit{4096, 4096};
    ::signal(SIGXFSZ, SIG_IGN);
    const bool boLimited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    ::_exit(boLimited && !XmlDocument(m_tree).boWrite(m_sPath) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the limited write did not fail";
  EXPECT_EQ(sFileRead(m_sPath), "old content");
  EXPECT_THAT(directoryNamesGet(m_directory.pathGet()), ::testing::ElementsAre("tree.xml"));
}

TEST_F(FileTest, LackOfMemoryWhileWritingLeavesTheOldFileAndNoStrayFile) {
  vFileWrite(m_sPath, "old content");
  // Keeps the result of the latest run, so the check after the sweep shows that the last save
  // succeeded.
  bool boWritten = false;
  kal::test::allocationFailuresSweep([&] { boWritten = XmlDocument(m_tree).boWrite(m_sPath); },
                                     [&](std::size_t failAt) {
                                       EXPECT_EQ(sFileRead(m_sPath), "old content") << failAt;
                                       EXPECT_THAT(directoryNamesGet(m_directory.pathGet()),
                                                   ::testing::ElementsAre("tree.xml"));
                                     });
  EXPECT_TRUE(boWritten);
  EXPECT_EQ(sFileRead(m_sPath), sDocumentWrite(m_tree));
}

// A save killed while it writes (by SIGXFSZ, at a file-size limit) leaves its temporary,
// named after the target and readable by its owner alone; the next save of the target
// removes it.
struct KilledSaveCase {
  std::string sName;
  std::string sTargetName;
  bool boTargetExists;
};
void PrintTo(const KilledSaveCase& killedCase, std::ostream* os) {
  *os << killedCase.sName;
}

class KilledSaveTest : public FileTest, public ::testing::WithParamInterface<KilledSaveCase> {};

TEST_P(KilledSaveTest, LeavesAPrivateTemporaryThatTheNextSaveRemoves) {
  const std::string sName = GetParam().sTargetName;
  const std::string sPath = m_directory.sFileGet(sName);
  if (GetParam().boTargetExists) {
    vFileWrite(sPath, "old content");
    // Differs from the 0600 expected of the temporary, which therefore cannot have taken its mode
    // from the target.
    ASSERT_EQ(::chmod(sPath.c_str(), 0644), 0);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit fileSize{4096, 4096};
    // SIGXFSZ dumps core by default; a core limit of zero keeps a core file from being left
    // behind.
    const rlimit noCore{0, 0};
    ::umask(022);
    ::signal(SIGXFSZ, SIG_DFL);
    if (::setrlimit(RLIMIT_CORE, &noCore) == 0 && ::setrlimit(RLIMIT_FSIZE, &fileSize) == 0) {
      XmlDocument(m_tree).boWrite(sPath);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A save that returned, or a limit that could not be set, ends in _exit(1) and is caught here.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not killed";

  std::vector<std::string> left = directoryNamesGet(m_directory.pathGet());
  if (GetParam().boTargetExists) {
    EXPECT_EQ(sFileRead(sPath), "old content");
    // With the target taken out, both cases must leave exactly one name, the temporary's.
    std::erase(left, sName);
  }
  ASSERT_EQ(left.size(), 1u);
  // Where NAME_MAX is 255, 233 bytes of the name are kept: "tree.xml" stays whole, while a name of
  // 255 bytes loses its last 22.
  constexpr std::size_t kNameKept = NAME_MAX - 22;  // room for two dots, 16 digits, ".tmp"
  const std::string sPrefix = "." + sName.substr(0, kNameKept) + ".";
  EXPECT_THAT(left[0], StartsWith(sPrefix));
  // substr throws when it starts past the end; the smaller position turns a name that is too short
  // into a failed match instead.
  EXPECT_THAT(left[0].substr(std::min(sPrefix.size(), left[0].size())),
              ::testing::MatchesRegex("[0-9a-f]{16}\\.tmp"));
  EXPECT_EQ(modeGet(m_directory.sFileGet(left[0])), 0600u);

  // The kernel dropped the killed process's lock with its descriptors, so this save finds the
  // temporary unlocked.
  ASSERT_TRUE(XmlDocument(m_tree).boWrite(sPath));
  EXPECT_EQ(sFileRead(sPath), sDocumentWrite(m_tree));
  EXPECT_THAT(directoryNamesGet(m_directory.pathGet()), ::testing::ElementsAre(sName));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, KilledSaveTest,
    ::testing::ValuesIn(std::vector<KilledSaveCase>{
        {"ReplacingAFile", "tree.xml", true},
        {"CreatingAFile", "tree.xml", false},
        // The temporary's name keeps as much of the target's as fits into a file name.
        {"CreatingAFileWithTheLongestName", std::string(NAME_MAX - 4, 'n') + ".xml", false}}),
    [](const auto& info) { return info.param.sName; });

// A save holds a lock on its temporary while it writes: another save of the same target
// leaves it, and removes it once it is no longer locked. Names that are no temporary of
// the target are never touched.
TEST_F(FileTest, ATemporaryThatIsLockedIsLeftAndOtherNamesAreNeverTouched) {
  // Each name misses the pattern in one way: another target, upper-case digits, no 16 hexadecimal
  // digits, no leading dot.
  const std::vector<std::string> unrelated = {
      ".other.xml.0123456789abcdef.tmp", ".tree.xml.0123456789ABCDEF.tmp", ".tree.xml.notes.tmp",
      "tree.xml.0123456789abcdef.tmp"};
  for (const std::string& sName : unrelated) {
    vFileWrite(m_directory.sFileGet(sName), "keep");
  }
  const std::string sLive = m_directory.sFileGet(".tree.xml.0123456789abcdef.tmp");
  vFileWrite(sLive, "being written");
  const int live = ::open(sLive.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // An flock lock belongs to the open file description, so it also holds against a descriptor that
  // the save opens in this same process. The test can thus play the other saver without a fork.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  ASSERT_TRUE(XmlDocument(m_tree).boWrite(m_sPath));
  EXPECT_EQ(sFileRead(sLive), "being written");
  ::close(live);
  // Closing the only descriptor released the lock, so the same temporary now counts as abandoned.
  ASSERT_TRUE(XmlDocument(m_tree).boWrite(m_sPath));
  EXPECT_FALSE(std::filesystem::exists(sLive));
  for (const std::string& sName : unrelated) {
    EXPECT_EQ(sFileRead(m_directory.sFileGet(sName)), "keep") << sName;
  }
}

}  // namespace
}  // namespace kal::definition::test
