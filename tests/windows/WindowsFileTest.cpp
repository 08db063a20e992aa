// File names and the atomic save on Windows: the document functions take UTF-8 names and
// must reach the file that the wide (UTF-16) file functions know under that name.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TreeSupport.h"
#include "definition/XmlDocument.h"
#include "support/AllocationControl.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace kal::definition::test {
namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, named with characters outside the system code page.
class WindowsFileTest : public ::testing::Test {
 protected:
  fs::path pathGet(const std::wstring& sName) const { return m_directory.pathGet() / sName; }

  // u8string() gives UTF-8 whatever the system code page, while string() would convert to that
  // code page. Its char8_t units are copied one by one into the plain char string that the
  // document functions take.
  static std::string sUtf8(const fs::path& path) {
    const std::u8string sPath = path.u8string();
    return {sPath.begin(), sPath.end()};
  }

  // The directory's names, in UTF-8.
  std::vector<std::string> namesGet() const {
    return kal::test::directoryNamesGet(m_directory.pathGet());
  }

  // Key and id hold a two-byte UTF-8 character and the name a four-byte one, so the content goes
  // beyond ASCII just as the file names do.
  static void vTreeMake(Node& root) {
    childAdd(root, "k\xC3\xA9", "k\xC3\xA9", "\xF0\x9F\x98\x80", "d");
  }

  kal::test::TemporaryDirectory m_directory{L"kal-windows-\u00E9\U0001F600-"};
};

TEST_F(WindowsFileTest, SaveAndLoadReachTheFileOfTheWideName) {
  const fs::path target = pathGet(L"d\u00E9fs \U0001F600.xml");
  Node tree;
  vTreeMake(tree);
  ASSERT_TRUE(XmlDocument(tree).boWrite(sUtf8(target)));
  // The whole listing is compared, so a leftover temporary or a second file under a misread name
  // fails the test as well.
  EXPECT_EQ(namesGet(), std::vector<std::string>{sUtf8(L"d\u00E9fs \U0001F600.xml")});
  // The file must be exactly as long as the same tree written to a stream, so bytes added or lost
  // on the way to disk show up here.
  EXPECT_EQ(fs::file_size(target), sDocumentWrite(tree).size());

  Node loaded;
  ASSERT_TRUE(XmlDocument(loaded).boRead(sUtf8(target)));
  EXPECT_EQ(kal::test::treePicture(loaded), kal::test::treePicture(tree));
}

TEST_F(WindowsFileTest, SaveReplacesTheOldFileAndLeavesNoTemporary) {
  const fs::path target = pathGet(L"d\u00E9fs \U0001F600.xml");
  Node first;
  childAdd(first, "old", "old");
  ASSERT_TRUE(XmlDocument(first).boWrite(sUtf8(target)));
  Node second;
  vTreeMake(second);
  ASSERT_TRUE(XmlDocument(second).boWrite(sUtf8(target)));
  EXPECT_EQ(namesGet(), std::vector<std::string>{sUtf8(L"d\u00E9fs \U0001F600.xml")});
  Node loaded;
  ASSERT_TRUE(XmlDocument(loaded).boRead(sUtf8(target)));
  EXPECT_EQ(kal::test::treePicture(loaded), kal::test::treePicture(second));
}

// A temporary left behind by a save that was killed goes with the next save; one that a
// save has open is kept.
TEST_F(WindowsFileTest, StaleTemporariesGoOpenOnesStay) {
  const std::wstring sName = L"d\u00E9fs \U0001F600.xml";
  // A temporary that the save may clear is named by a dot, the target's name, a dot, sixteen hex
  // digits and .tmp. The third name has "other" in place of the digits, so it must stay although
  // nobody holds it open.
  const fs::path stale = pathGet(L"." + sName + L".0123456789abcdef.tmp");
  const fs::path open = pathGet(L"." + sName + L".fedcba9876543210.tmp");
  const fs::path other = pathGet(L"." + sName + L".other.tmp");
  for (const fs::path& path : {stale, open, other}) {
    ::CloseHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  // Share mode 0 makes every other attempt to open the file fail while this handle lives, deletion
  // included, as if another save were still writing it. The save below must succeed all the same.
  const HANDLE held = ::CreateFileW(open.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Node tree;
  vTreeMake(tree);
  EXPECT_TRUE(XmlDocument(tree).boWrite(sUtf8(pathGet(sName))));
  ::CloseHandle(held);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(open));
  EXPECT_TRUE(fs::exists(other));
}

// A save that fails at any of its allocations, the wide names' included, leaves the old
// file as it was and no temporary behind.
TEST_F(WindowsFileTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  const fs::path target = pathGet(L"d\u00E9fs \U0001F600.xml");
  Node old;
  childAdd(old, "old", "old");
  ASSERT_TRUE(XmlDocument(old).boWrite(sUtf8(target)));
  Node tree;
  vTreeMake(tree);
  // Converted before the sweep, so that the allocations of this conversion are not among those
  // made to fail.
  const std::string sPath = sUtf8(target);
  const std::size_t allocations = kal::test::allocationFailuresSweep(
      [&] { XmlDocument(tree).boWrite(sPath); },
      [&](std::size_t failAt) {
        EXPECT_EQ(namesGet(), std::vector<std::string>{sUtf8(target.filename())})
            << "allocation " << failAt;
        Node loaded;
        // Inside the lambda a failed ASSERT returns from this callback only and does not end the
        // test.
        ASSERT_TRUE(XmlDocument(loaded).boRead(sPath));
        EXPECT_EQ(kal::test::treePicture(loaded), kal::test::treePicture(old))
            << "allocation " << failAt;
      });
  // Without this check a sweep that made no allocation fail would pass with nothing tested.
  EXPECT_GT(allocations, 0u);
  // After the sweep the file must hold the new tree, so one of its runs has to have saved
  // successfully.
  Node loaded;
  ASSERT_TRUE(XmlDocument(loaded).boRead(sPath));
  EXPECT_EQ(kal::test::treePicture(loaded), kal::test::treePicture(tree));
}

TEST_F(WindowsFileTest, RefusedTargetsKeepTheirContent) {
  const fs::path readOnly = pathGet(L"read-only \u00E9.xml");
  Node old;
  childAdd(old, "old", "old");
  ASSERT_TRUE(XmlDocument(old).boWrite(sUtf8(readOnly)));
  ASSERT_NE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  Node tree;
  vTreeMake(tree);
  // Four targets that cannot be written: a read-only file, the directory itself, a file in a
  // folder that does not exist, and a name with the byte 0xFF, which occurs in no valid UTF-8.
  EXPECT_FALSE(XmlDocument(tree).boWrite(sUtf8(readOnly)));
  EXPECT_FALSE(XmlDocument(tree).boWrite(sUtf8(m_directory.pathGet())));
  EXPECT_FALSE(XmlDocument(tree).boWrite(sUtf8(pathGet(L"missing \U0001F600") / L"x.xml")));
  EXPECT_FALSE(XmlDocument(tree).boWrite("bad\xFFname.xml"));
  ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  Node loaded;
  ASSERT_TRUE(XmlDocument(loaded).boRead(sUtf8(readOnly)));
  EXPECT_EQ(kal::test::treePicture(loaded), kal::test::treePicture(old));
  // Only the read-only file may be listed: no temporary from a refused save, and no folder created
  // for the missing parent.
  EXPECT_EQ(namesGet().size(), 1u);
}

TEST_F(WindowsFileTest, ReadOfAMissingOrIllNamedFileIsAClearError) {
  Node node;
  childAdd(node, "kept", "kept");
  // Taken before the failing reads, to show at the end that neither of them changed the node.
  const std::string sBefore = kal::test::treePicture(node);
  ReadResult result;
  EXPECT_FALSE(XmlDocument(node).boRead(sUtf8(pathGet(L"missing \U0001F600.xml")), result));
  EXPECT_NE(result.m_sMessage.find("cannot open"), std::string::npos) << result.m_sMessage;
  EXPECT_FALSE(XmlDocument(node).boRead("bad\xFFname.xml", result));
  EXPECT_NE(result.m_sMessage.find("cannot open"), std::string::npos) << result.m_sMessage;
  EXPECT_EQ(kal::test::treePicture(node), sBefore);
}

}  // namespace
}  // namespace kal::definition::test
