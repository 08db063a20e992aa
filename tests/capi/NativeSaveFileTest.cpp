// kal_node_save_file: a save by atomic replace, saying why it failed with the kind of
// the system's error, the file's name and the system's text (POSIX systems' texts).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "KalDefinitionNative.h"
#include "NativeCall.h"

namespace {

using kal::test::childAdd;
using kal::test::Tree;
using kal::test::written;

class NativeSaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be an array that can be written, because mkdtemp puts the directory's real name in
    // place of the X characters.
    char sPattern[] = "/tmp/kal-native-save-XXXXXX";
    ASSERT_NE(::mkdtemp(sPattern), nullptr);
    m_sDirectory = sPattern;
  }
  void TearDown() override {
    // Contents go first, since rmdir only removes empty directories. A test makes at most some of
    // these, and the calls for the others fail without effect.
    std::remove((m_sDirectory + "/saved.xml").c_str());
    ::rmdir((m_sDirectory + "/sub").c_str());
    ::rmdir(m_sDirectory.c_str());
  }

  kal_status save(const std::string& sPath) {
    return kal_node_save_file(m_tree.get(), m_tree.root(), sPath.data(),
                              static_cast<int32_t>(sPath.size()));
  }

  Tree m_tree;
  std::string m_sDirectory;
};

TEST_F(NativeSaveFileTest, SavesAsTheHostApiDoes) {
  childAdd(m_tree, m_tree.root(), u"a", u"A");
  ASSERT_EQ(save(m_sDirectory + "/saved.xml"), KAL_STATUS_OK);
  std::FILE* pFile = std::fopen((m_sDirectory + "/saved.xml").c_str(), "rb");
  ASSERT_NE(pFile, nullptr);
  std::string content(4096, '\0');
  // fread runs before the resize and its count becomes the length. A document longer than the 4096
  // bytes would be cut here, so the tree in this test has to stay small.
  content.resize(std::fread(content.data(), 1, content.size(), pFile));
  std::fclose(pFile);
  EXPECT_EQ(content, written(m_tree, m_tree.root()));
}

TEST_F(NativeSaveFileTest, FailureSaysWhyWithTheNameAndTheSystemsText) {
  const std::string sMissing = m_sDirectory + "/missing/saved.xml";
  EXPECT_EQ(save(sMissing), KAL_STATUS_FILE_DIRECTORY_NOT_FOUND);
  // The message belongs to the latest failure, so it is read before the next save can replace it.
  EXPECT_EQ(kal::test::lastMessage(), "cannot save '" + sMissing + "': No such file or directory");
  ASSERT_EQ(::mkdir((m_sDirectory + "/sub").c_str(), 0700), 0);
  // The target is an existing directory, which a file cannot replace.
  EXPECT_EQ(save(m_sDirectory + "/sub"), KAL_STATUS_FILE_ACCESS_DENIED);
  // A name of 300 bytes is longer than the 255 that common file systems allow for one part of a
  // path.
  EXPECT_EQ(save(m_sDirectory + "/" + std::string(300, 'n')), KAL_STATUS_FILE_PATH_TOO_LONG);
  EXPECT_EQ(save("/dev/null"), KAL_STATUS_FILE_FAILED);
}

}  // namespace
