// Replacing a file among several users: a save refuses a file its user may not write and
// links planted in shared directories, keeps the target's owner and group, and reports
// success once the file is replaced even where the directory cannot be synced. The saves
// run as other users in child processes (see OtherUser.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "OtherUser.h"
#include "TreeSupport.h"
#include "support/FileBytes.h"
#include "support/TemporaryDirectory.h"

namespace kal::definition::test {
namespace {

using kal::test::directoryNamesGet;
using kal::test::sFileRead;
using kal::test::TemporaryDirectory;
using kal::test::vFileWrite;

using ::testing::ElementsAre;
using ::testing::Optional;

class FileAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    childAdd(m_tree, "a", "a", "name");
    // Other users reach what the tests make inside.
    ASSERT_EQ(::chmod(m_directory.pathGet().c_str(), 0755), 0);
  }

  // A directory owned by `owner`, with `mode`.
  std::string sDirectoryMake(const std::string& sName, User owner, mode_t mode) const {
    const std::string sPath = m_directory.sFileGet(sName);
    EXPECT_EQ(::mkdir(sPath.c_str(), 0700), 0);
    EXPECT_EQ(::chown(sPath.c_str(), owner.uid, owner.gid), 0);
    EXPECT_EQ(::chmod(sPath.c_str(), mode), 0);
    return sPath;
  }

  // A file holding `content`, owned by `owner`, with `mode`.
  static void vOwnedFileWrite(const std::string& sPath, const std::string& content, User owner,
                              mode_t mode) {
    vFileWrite(sPath, content);
    EXPECT_EQ(::chown(sPath.c_str(), owner.uid, owner.gid), 0);
    EXPECT_EQ(::chmod(sPath.c_str(), mode), 0);
  }

  std::optional<bool> saveAs(User user, const std::string& sPath) {
    return resultAs(user, [&] { return XmlDocument(m_tree).boWrite(sPath); });
  }

  static struct stat statusGet(const std::string& sPath) {
    struct stat status {};
    EXPECT_EQ(::lstat(sPath.c_str(), &status), 0) << sPath;
    return status;
  }

  Node m_tree;
  TemporaryDirectory m_directory;
};

// As `echo >>` would be, and as editors refuse without being forced.
TEST_F(FileAccessTest, AFileItsUserMayNotWriteIsNotReplaced) {
  const User user = unprivilegedUser();
  const std::string sDirectory = sDirectoryMake("own", user, 0755);
  const std::string sPath = sDirectory + "/tree.xml";
  vOwnedFileWrite(sPath, "old", user, 0444);
  EXPECT_THAT(saveAs(user, sPath), Optional(false));
  EXPECT_EQ(sFileRead(sPath), "old");
  EXPECT_THAT(directoryNamesGet(sDirectory), ElementsAre("tree.xml"));
}

// A directory that may be written but not read cannot be opened to be synced after the
// rename; the file is replaced all the same, and the save says so.
TEST_F(FileAccessTest, ADirectoryThatCannotBeSyncedStillReportsTheReplacedFile) {
  const User user = unprivilegedUser();
  const std::string sDirectory = sDirectoryMake("write-only", user, 0700);
  const std::string sPath = sDirectory + "/tree.xml";
  vOwnedFileWrite(sPath, "old", user, 0644);
  ASSERT_EQ(::chmod(sDirectory.c_str(), 0300), 0);
  const std::optional<bool> saved = saveAs(user, sPath);
  ASSERT_EQ(::chmod(sDirectory.c_str(), 0700), 0);  // so that it can be listed and removed
  EXPECT_THAT(saved, Optional(true));
  EXPECT_EQ(sFileRead(sPath), sDocumentWrite(m_tree));
  EXPECT_THAT(directoryNamesGet(sDirectory), ElementsAre("tree.xml"));
}

struct OwnerCase {
  std::string sName;
  User fileOwner;
  mode_t mode;
  User saver;
  User ownerAfter;
};
void PrintTo(const OwnerCase& ownerCase, std::ostream* os) {
  *os << ownerCase.sName;
}

class FileOwnerTest : public FileAccessTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(FileOwnerTest, TheReplacedFileKeepsOwnerGroupAndModeWherePermitted) {
  if (!boRoot()) {
    GTEST_SKIP() << "needs root, to give files to other users";
  }
  const OwnerCase& ownerCase = GetParam();
  const std::string sDirectory = sDirectoryMake("own", ownerCase.saver, 0755);
  const std::string sPath = sDirectory + "/tree.xml";
  vOwnedFileWrite(sPath, "old", ownerCase.fileOwner, ownerCase.mode);
  EXPECT_THAT(saveAs(ownerCase.saver, sPath), Optional(true));
  EXPECT_EQ(sFileRead(sPath), sDocumentWrite(m_tree));
  const struct stat status = statusGet(sPath);
  EXPECT_EQ(status.st_uid, ownerCase.ownerAfter.uid);
  EXPECT_EQ(status.st_gid, ownerCase.ownerAfter.gid);
  EXPECT_EQ(status.st_mode & 07777, ownerCase.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, FileOwnerTest,
    ::testing::ValuesIn(std::vector<OwnerCase>{
        {"RootKeepsAnotherUsersOwnerAndGroup",
         {kSaver.uid, kOtherUser.gid},
         0640,
         kRoot,
         {kSaver.uid, kOtherUser.gid}},
        // fchown clears the set-id bits, so the mode must be set after the owner.
        {"RootKeepsSetIdBitsOfAnotherUsersFile", kSaver, 06755, kRoot, kSaver},
        // Another user's file that everyone may write: the saver may not give it away,
        // and becomes its owner, as any atomic replace does.
        {"AUserWhoMayNotGiveTheFileAwayBecomesItsOwner", kOtherUser, 0666, kSaver, kSaver}}),
    [](const auto& info) { return info.param.sName; });

// A link that another user may have planted; followed as the kernel follows links with
// fs.protected_symlinks set.
struct LinkCase {
  std::string sName;
  mode_t directoryMode;
  User directoryOwner;
  uid_t linkOwner;
  User saver;
  bool boFollowed;
  bool boReachedThroughOwnLink = false;  // saved through a link of the saver's elsewhere
};
void PrintTo(const LinkCase& linkCase, std::ostream* os) {
  *os << linkCase.sName;
}

class SharedDirectoryLinkTest : public FileAccessTest,
                                public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SharedDirectoryLinkTest, IsFollowedOnlyWhereTheKernelWouldFollowIt) {
  if (!boRoot()) {
    GTEST_SKIP() << "needs root, to plant links of other users";
  }
  const LinkCase& linkCase = GetParam();
  const std::string sVictimDirectory = sDirectoryMake("victim", linkCase.saver, 0755);
  const std::string sVictim = sVictimDirectory + "/important.txt";
  vOwnedFileWrite(sVictim, "important", linkCase.saver, 0644);
  const std::string sShared =
      sDirectoryMake("shared", linkCase.directoryOwner, linkCase.directoryMode);
  const std::string sLink = sShared + "/tree.xml";
  std::filesystem::create_symlink(sVictim, sLink);
  ASSERT_EQ(::lchown(sLink.c_str(), linkCase.linkOwner, static_cast<gid_t>(-1)), 0);

  std::string sSaved = sLink;
  if (linkCase.boReachedThroughOwnLink) {
    sSaved = sDirectoryMake("own", linkCase.saver, 0755) + "/tree.xml";
    std::filesystem::create_symlink(sLink, sSaved);
    ASSERT_EQ(::lchown(sSaved.c_str(), linkCase.saver.uid, linkCase.saver.gid), 0);
  }

  EXPECT_THAT(saveAs(linkCase.saver, sSaved), Optional(linkCase.boFollowed));
  EXPECT_EQ(sFileRead(sVictim), linkCase.boFollowed ? sDocumentWrite(m_tree) : "important");
  EXPECT_EQ(std::filesystem::read_symlink(sLink), sVictim);
  EXPECT_THAT(directoryNamesGet(sShared), ElementsAre("tree.xml"));
  EXPECT_THAT(directoryNamesGet(sVictimDirectory), ElementsAre("important.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Links, SharedDirectoryLinkTest,
    ::testing::ValuesIn(std::vector<LinkCase>{
        {"AnotherUsersLinkInAStickyDirectoryIsRefused", 01777, kRoot, kOtherUser.uid, kSaver,
         false},
        {"AnotherUsersLinkIsRefusedToRootToo", 01777, kRoot, kOtherUser.uid, kRoot, false},
        {"AnotherUsersLinkReachedThroughTheSaversOwnIsRefused", 01777, kRoot, kOtherUser.uid,
         kSaver, false, true},
        {"TheSaversOwnLinkIsFollowed", 01777, kRoot, kSaver.uid, kSaver, true},
        {"TheDirectoryOwnersLinkIsFollowed", 01777, kOtherUser, kOtherUser.uid, kSaver, true},
        {"ALinkInADirectoryThatIsNotStickyIsFollowed", 0777, kRoot, kOtherUser.uid, kSaver, true},
        {"ALinkInAStickyDirectoryOnlyItsGroupMayWriteIsFollowed",
         01770,
         {kRoot.uid, kSaver.gid},
         kOtherUser.uid,
         kSaver,
         true}}),
    [](const auto& info) { return info.param.sName; });

}  // namespace
}  // namespace kal::definition::test
