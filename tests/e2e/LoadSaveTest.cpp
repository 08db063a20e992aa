// Loading and saving trees through node handles, by file name and through host streams,
// end to end through the host API.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "System/IO/MemoryStream.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"
#include "support/HostStreams.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace {

using System::Ref;
using System::String;
using System::literals::operator""_hs;
using kal::bridge::definition::Item;
using kal::bridge::definition::Node;
using kal::test::memoryStreamOf;
using kal::test::streamBytes;
using kal::test::treePicture;
using System::Runtime::InteropServices::GCHandle;
namespace fs = std::filesystem;

Ref<String> hostString(std::u16string_view units) {
  return String::From(units);
}

class LoadSaveTest : public ::testing::Test {
 protected:
  // The baseline is taken before a test creates anything, so handles left by earlier tests do not
  // count against this one.
  void SetUp() override { m_handlesBefore = GCHandle::LiveCount(); }
  void TearDown() override {
    // Dispose is called explicitly, before the count is compared, so a handle still live after it
    // was left behind by the test's own calls.
    for (auto& root : m_roots) {
      root->Dispose();
    }
    EXPECT_EQ(GCHandle::LiveCount(), m_handlesBefore);
  }

  // Roots made here are disposed in TearDown. A test that creates a root directly has to dispose
  // it itself.
  Ref<Node> rootNew() { return m_roots.emplace_back(System::gcnew<Node>()); }
  Ref<String> pathIn(const std::string& name) {
    const std::string path = m_directory.sFileGet(name);
    // Widens the path byte by byte, which gives the right UTF-16 text only while the path is
    // ASCII.
    std::u16string units(path.begin(), path.end());
    return String::From(units);
  }

  // A tree with awkward texts in every field and a child whose identifier was renamed.
  Ref<Node> awkwardTree() {
    Ref<Node> root = rootNew();
    root->item()->set_Id(u"root"_hs);
    root->item()->set_Description(hostString(u"nul\u0000inside, emoji \U0001F600"));
    const std::u16string texts[] = {u"",       u"  both ends  ",  u"tab\there", u"cr\rlf\ncrlf\r\n",
                                    u"]]>",    u"&amp; < > \" '", u"\u0001ctl", u"\uFFFE\uFFFF",
                                    u"日本語", u"\U0001F9C0"};
    int index = 0;
    Ref<Node> parent = root;
    for (const std::u16string& text : texts) {
      // The letter keeps the identifiers distinct whatever the text is: the first child is id-a
      // with an empty text, the fifth is id-e]]>. The index is raised here, so the test below sees
      // 1 for the first child.
      std::u16string id = u"id-" + std::u16string(1, char16_t(u'a' + index++)) + text;
      Ref<Node> child = parent->nodeAdd(hostString(id), hostString(text), hostString(text));
      // Every third child becomes the parent of those that follow, which gives depth as well as
      // breadth: a, b and c hang below the root, d, e and f below c, g, h and i below f, and j
      // below i.
      if (index % 3 == 0) {
        parent = child;
      }
    }
    // The first child's text is empty, so its identifier is exactly id-a. After the rename its key
    // and identifier differ, and a save has to keep both.
    root->nodeByIdGet(u"id-a"_hs)->item()->set_Id(u"renamed"_hs);
    return root;
  }

  kal::test::TemporaryDirectory m_directory;
  std::size_t m_handlesBefore = 0;
  std::vector<Ref<Node>> m_roots;
};

TEST_F(LoadSaveTest, RoundTripsThroughFileAndHostStream) {
  Ref<Node> tree = awkwardTree();
  const Ref<String> path = pathIn("tree.xml");
  auto stream = System::gcnew<System::IO::MemoryStream>();
  ASSERT_TRUE(tree->boWrite(path));
  ASSERT_TRUE(tree->boWrite(stream));
  // Writing left the position at the end, so without the rewind the load would find no document.
  stream->set_Position(0);

  Ref<Node> fromFile = rootNew();
  Ref<Node> fromStream = rootNew();
  ASSERT_TRUE(fromFile->boRead(path));
  ASSERT_TRUE(fromStream->boRead(stream));
  const std::string expected = treePicture(tree->node());
  EXPECT_EQ(treePicture(fromFile->node()), expected);
  EXPECT_EQ(treePicture(fromStream->node()), expected);
  // Reads as a key of four characters, id-a, followed by an identifier of seven, renamed.
  // Comparing the pictures alone would not show that the source tree had this difference in the
  // first place.
  EXPECT_NE(expected.find("(4:id-a7:renamed"), std::string::npos)
      << "the renamed child keeps its key";
}

TEST_F(LoadSaveTest, LoadsIntoAndSavesFromInnerNodesThroughBorrowingHandles) {
  Ref<Node> tree = awkwardTree();
  // This node lies three levels down, below c and f, and its identifier contains a control
  // character, so the lookup has to match that too.
  Ref<Node> inner = tree->nodeByIdGet(String::From(u"id-g\u0001ctl"));
  ASSERT_NE(inner, nullptr);
  auto stream = System::gcnew<System::IO::MemoryStream>();
  ASSERT_TRUE(inner->boWrite(stream));
  stream->set_Position(0);

  Ref<Node> target = rootNew();
  Ref<Node> slot = target->nodeAdd(u"slot"_hs, u""_hs, u""_hs);
  ASSERT_TRUE(slot->boRead(stream));
  // A picture of a single node starts with its identifier and leaves out its own key. The two can
  // therefore be equal although one node is keyed slot and the other is not.
  EXPECT_EQ(treePicture(slot->node()), treePicture(inner->node()));
}

TEST_F(LoadSaveTest, NullFileNameThrowsAndTouchesNothing) {
  Ref<Node> tree = awkwardTree();
  const std::string before = treePicture(tree->node());
  for (bool boWrite : {false, true}) {
    try {
      // The typed null reference selects the file name overload; a bare null would not say which
      // form is meant.
      boWrite ? tree->boWrite(Ref<String>()) : tree->boRead(Ref<String>());
      FAIL() << "no exception";
    } catch (const System::ArgumentNullException& error) {
      // The parameter name of the exception carries the whole message text, so that is where the
      // test looks for it.
      EXPECT_EQ(error.get_ParamName()->view(), u"NULLPTR is not supported for this conversion.");
    }
  }
  EXPECT_EQ(treePicture(tree->node()), before);
  // A write that had opened its file before checking the name would leave an entry in the
  // directory.
  EXPECT_TRUE(fs::is_empty(m_directory.pathGet()));
}

// A host stream that can neither be read nor written, and accepts writes silently.
class RefusingStream : public System::IO::Stream {
 public:
  bool get_CanRead() override { return false; }
  bool get_CanWrite() override { return false; }
  bool get_CanSeek() override { return false; }
  // Zero bytes mean the end of the stream, so a caller that ignores get_CanRead still gets no
  // document.
  int Read(Ref<cli::array<System::Byte>>, int, int) override { return 0; }
  void Write(Ref<cli::array<System::Byte>>, int, int) override {}
};

TEST_F(LoadSaveTest, EveryFormReportsFalseWithoutException) {
  Ref<Node> tree = awkwardTree();
  // The tree has content before the failing loads, so the later comparison would reveal one that
  // cleared or partly filled it.
  const std::string before = treePicture(tree->node());
  EXPECT_FALSE(tree->boRead(u""_hs));
  EXPECT_FALSE(tree->boWrite(u""_hs));
  EXPECT_FALSE(tree->boRead(pathIn("missing.xml")));
  EXPECT_FALSE(tree->boWrite(pathIn("no-such-folder/tree.xml")));
  EXPECT_FALSE(tree->boRead(memoryStreamOf("<definition><bad/></definition>")));
  EXPECT_FALSE(tree->boRead(System::gcnew<RefusingStream>()));
  EXPECT_EQ(treePicture(tree->node()), before);
  // Longer than one block, so that the refused write shows as a short put.
  for (int index = 0; index < 64; ++index) {
    // Counts up from the character 0, which gives 64 different one-character endings and so no
    // duplicate keys.
    tree->nodeAdd(String::From(u"filler-" + std::u16string(1, char16_t(u'0' + index))), u""_hs,
                  u""_hs);
  }
  EXPECT_FALSE(tree->boWrite(System::gcnew<RefusingStream>()));
}

TEST_F(LoadSaveTest, NonAsciiFileNameReachesTheFileSystemAsUtf8) {
  Ref<Node> tree = awkwardTree();
  const std::string directory = m_directory.pathGet().string();
  std::u16string units(directory.begin(), directory.end());
  // The name mixes a letter that takes two bytes in UTF-8 with a character that is a surrogate
  // pair in UTF-16 and four bytes in UTF-8. Converting the units one by one would get the second
  // wrong.
  units += u"/K\u00E4se-\U0001F9C0.xml";
  ASSERT_TRUE(tree->boWrite(String::From(units)));
  // Checks the bytes on disk independently of the loader. A save and a load that shared the same
  // wrong conversion would still agree with each other.
  EXPECT_TRUE(fs::exists(m_directory.pathGet() / "K\xC3\xA4se-\xF0\x9F\xA7\x80.xml"));
  Ref<Node> loaded = rootNew();
  ASSERT_TRUE(loaded->boRead(String::From(units)));
  EXPECT_EQ(treePicture(loaded->node()), treePicture(tree->node()));
}

// A stream load reads the host stream to its end: white space after the document loads
// and leaves the stream at its end; a second document after it is refused, as in a file.
TEST_F(LoadSaveTest, StreamLoadReadsToTheEndAndRefusesASecondDocument) {
  Ref<Node> first = rootNew();
  first->nodeAdd(u"one"_hs, u"Eins"_hs, u""_hs);
  Ref<Node> second = rootNew();
  second->nodeAdd(u"two"_hs, u"Zwei"_hs, u""_hs);
  auto firstBytes = System::gcnew<System::IO::MemoryStream>();
  auto secondBytes = System::gcnew<System::IO::MemoryStream>();
  ASSERT_TRUE(first->boWrite(firstBytes));
  ASSERT_TRUE(second->boWrite(secondBytes));
  const std::string padded = streamBytes(*firstBytes) + std::string(5000, ' ');
  auto stream = memoryStreamOf(padded);
  Ref<Node> loaded = rootNew();
  ASSERT_TRUE(loaded->boRead(stream));
  // The position must include the 5000 spaces, so the load cannot stop at the closing tag.
  EXPECT_EQ(stream->get_Position(), static_cast<std::int64_t>(padded.size()));
  EXPECT_EQ(treePicture(loaded->node()), treePicture(first->node()));

  const std::string both = streamBytes(*firstBytes) + streamBytes(*secondBytes);
  stream = memoryStreamOf(both);
  Ref<Node> refused = rootNew();
  EXPECT_FALSE(refused->boRead(stream));
  // A new root serves as the reference: the first document was complete, yet nothing of it may
  // remain when the second one makes the load fail.
  EXPECT_EQ(treePicture(refused->node()), treePicture(rootNew()->node()));
}

TEST_F(LoadSaveTest, ShortSaveArrivesWholeAndAnExhaustedStreamLoadsNothing) {
  Ref<Node> tree = rootNew();
  tree->item()->set_Id(u"tiny"_hs);
  auto stream = System::gcnew<System::IO::MemoryStream>();
  ASSERT_TRUE(tree->boWrite(stream));
  const std::string bytes = streamBytes(*stream);
  EXPECT_LT(bytes.size(), 1023u);
  // The root has no children, so its element closes itself. Finding the last bytes in place shows
  // that the end of a short document was flushed.
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "/>\n") << bytes;

  Ref<Node> loaded = rootNew();
  // The stream is deliberately not rewound after the save, so the load meets the end at once.
  EXPECT_FALSE(loaded->boRead(stream)) << "the stream stands at its end";
  EXPECT_EQ(loaded->item()->get_Id()->get_Length(), 0);
}

// A host stream whose every transfer fails.
class FailingStream : public System::IO::Stream {
 public:
  // Both capabilities are reported as present, so a caller that asks first still goes on to the
  // transfer that throws.
  bool get_CanRead() override { return true; }
  bool get_CanWrite() override { return true; }
  bool get_CanSeek() override { return false; }
  int Read(Ref<cli::array<System::Byte>>, int, int) override {
    throw System::IO::IOException(u"read failed"_hs);
  }
  void Write(Ref<cli::array<System::Byte>>, int, int) override {
    throw System::IO::IOException(u"write failed"_hs);
  }
};

TEST_F(LoadSaveTest, HostStreamFailuresReachTheCallerUnchanged) {
  Ref<Node> tree = awkwardTree();
  const std::string before = treePicture(tree->node());
  auto failing = System::gcnew<FailingStream>();
  try {
    tree->boRead(failing);
    FAIL() << "no exception";
  } catch (const System::IO::IOException& error) {
    // The load must pass the host's exception on with its type and message, and not turn it into a
    // false result as it does for a bad document.
    EXPECT_EQ(error.get_Message()->view(), u"read failed");
  }
  try {
    tree->boWrite(failing);
    FAIL() << "no exception";
  } catch (const System::IO::IOException& error) {
    EXPECT_EQ(error.get_Message()->view(), u"write failed");
  }
  EXPECT_EQ(treePicture(tree->node()), before);
}

TEST_F(LoadSaveTest, RepeatedStreamCallsLeaveNothingBehind) {
  Ref<Node> tree = awkwardTree();
  auto stream = System::gcnew<System::IO::MemoryStream>();
  // The count already includes the reference held by this test. Comparing with it later shows
  // whether a call kept one of its own.
  const std::size_t ownReferences = System::ReferenceCountGet(*stream);
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(tree->boWrite(stream));
    stream->set_Position(0);
    ASSERT_TRUE(tree->boRead(stream));
    // Empties the stream for the next round. Remains of a longer document behind a new one would
    // make the load fail.
    stream->SetLength(0);
    EXPECT_EQ(System::ReferenceCountGet(*stream), ownReferences);
    // The tree is still alive here, so the handle count must return to the baseline after each
    // round and not only after the roots are disposed.
    EXPECT_EQ(GCHandle::LiveCount(), m_handlesBefore);
  }
}

TEST_F(LoadSaveTest, DisposedRootRefusesEveryForm) {
  // Created without rootNew because the test disposes it itself.
  Ref<Node> root = System::gcnew<Node>();
  root->Dispose();
  auto stream = System::gcnew<System::IO::MemoryStream>();
  EXPECT_THROW(root->boRead(pathIn("x.xml")), System::ObjectDisposedException);
  EXPECT_THROW(root->boWrite(pathIn("x.xml")), System::ObjectDisposedException);
  EXPECT_THROW(root->boRead(stream), System::ObjectDisposedException);
  EXPECT_THROW(root->boWrite(stream), System::ObjectDisposedException);
  // The refusal has to come before the first byte is written.
  EXPECT_EQ(stream->get_Length(), 0);
}

}  // namespace
