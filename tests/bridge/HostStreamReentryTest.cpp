// A host stream's Read and Write run inside boRead and boWrite, on the same thread. Every
// change a host stream could make to a tree from there (a text of an item in a tree,
// nodeAdd, the disposal of the root, a load) is refused with
// System::InvalidOperationException and changes nothing: the document comes out, or goes
// in, as it would have without it. Under the sanitizers this is also the proof that no
// change reaches records the writer or the reader holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "System/Exceptions.h"
#include "System/IO/MemoryStream.h"
#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"
#include "support/TreePicture.h"

namespace {

using namespace System::literals;
using kal::bridge::definition::Item;
using kal::bridge::definition::Node;
using kal::test::treePicture;
using System::gcnew;
using System::Ref;
using System::IO::MemoryStream;

// A memory stream that runs what it is given at its first transfer, as a host stream's
// Read or Write may.
class MeddlingStream final : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;

  void vAtFirstTransfer(std::function<void()> during) { m_during = std::move(during); }

  int Read(Ref<cli::array<System::Byte>> buffer, int offset, int count) override {
    vMeddle();
    return MemoryStream::Read(std::move(buffer), offset, count);
  }
  Ref<System::Threading::Tasks::Task> WriteAsync(Ref<cli::array<System::Byte>> buffer, int offset,
                                                 int count) override {
    vMeddle();
    return MemoryStream::WriteAsync(std::move(buffer), offset, count);
  }

 private:
  void vMeddle() {
    if (m_during) {
      std::exchange(m_during, nullptr)();
    }
  }

  std::function<void()> m_during;
};

// A root with children of long texts, so that a save takes many transfers.
Ref<Node> treeMake() {
  auto root = gcnew<Node>();
  const Ref<System::String> sLong = System::String::From(std::u16string(3000, u'x'));
  for (const char16_t* sId : {u"a", u"b", u"c"}) {
    root->nodeAdd(System::String::From(sId), sLong, sLong)->nodeAdd(u"leaf"_hs, u""_hs, u""_hs);
  }
  return root;
}

Ref<cli::array<System::Byte>> documentOf(const Ref<Node>& root) {
  auto stream = gcnew<MemoryStream>();
  EXPECT_TRUE(root->boWrite(stream));
  return stream->ToArray();
}

std::vector<System::Byte> bytesOf(const Ref<cli::array<System::Byte>>& array) {
  return {array->data(), array->data() + array->get_Length()};
}

struct Meddling {
  std::string m_sName;
  std::function<void(const Ref<Node>& root)> m_change;
};

void PrintTo(const Meddling& meddling, std::ostream* pStream) {
  *pStream << meddling.m_sName;
}

const std::vector<Meddling>& meddlingsGet() {
  static const std::vector<Meddling> meddlings{
      {"LongDescriptionOfTheRoot",
       [](const Ref<Node>& root) {
         root->item()->set_Description(System::String::From(std::u16string(400'000, u'd')));
       }},
      // The first transfer comes while the writer is inside the name of "a".
      {"LongNameOfTheChildBeingWritten",
       [](const Ref<Node>& root) {
         root->nodeByIdGet(u"a"_hs)->item()->set_Name(
             System::String::From(std::u16string(400'000, u'n')));
       }},
      {"NodeAddToTheRoot", [](const Ref<Node>& root) { root->nodeAdd(u"d"_hs, u""_hs, u""_hs); }},
      {"NodeAddOfAnItemBelowAChild",
       [](const Ref<Node>& root) {
         auto item = gcnew<Item>(u"e"_hs, u""_hs, u""_hs);
         struct DisposeOnExit {
           Item& item;
           ~DisposeOnExit() { item.Dispose(); }
         } disposeOnExit{*item};
         root->nodeByIdGet(u"a"_hs)->nodeAdd(item);
       }},
      {"DisposalOfTheRoot", [](const Ref<Node>& root) { root->Dispose(); }},
      {"LoadFromAStream",
       [](const Ref<Node>& root) {
         const std::string document = "<definition><node id=\"z\"/></definition>";
         auto bytes = gcnew<cli::array<System::Byte>>(static_cast<int>(document.size()));
         std::copy(document.begin(), document.end(), bytes->data());
         root->boRead(gcnew<MemoryStream>(bytes));
       }},
      {"LoadFromAFile", [](const Ref<Node>& root) { root->boRead(u"/nonexistent.xml"_hs); }},
  };
  return meddlings;
}

class HostStreamReentryTest : public ::testing::TestWithParam<Meddling> {
 protected:
  // Runs the change inside the stream's first transfer, where it must be refused.
  void vMeddle(MeddlingStream& stream, const Ref<Node>& root) {
    stream.vAtFirstTransfer([this, &root] {
      EXPECT_THROW(GetParam().m_change(root), System::InvalidOperationException);
      m_boMet = true;
    });
  }

  bool m_boMet = false;
};

TEST_P(HostStreamReentryTest, IsRefusedDuringASaveWhichWritesTheTreeAsItWas) {
  Ref<Node> root = treeMake();
  const std::string sBefore = treePicture(root->node());
  const Ref<cli::array<System::Byte>> expected = documentOf(root);
  auto stream = gcnew<MeddlingStream>();
  vMeddle(*stream, root);
  EXPECT_TRUE(root->boWrite(stream));
  EXPECT_TRUE(m_boMet);
  EXPECT_EQ(treePicture(root->node()), sBefore);
  EXPECT_EQ(bytesOf(stream->ToArray()), bytesOf(expected));
  // The refusal ends with the save.
  GetParam().m_change(root);
  root->Dispose();
}

// The load goes into a tree holding the document already, so that the merge must leave
// it as it is.
TEST_P(HostStreamReentryTest, IsRefusedDuringALoadWhichReadsTheDocument) {
  Ref<Node> root = treeMake();
  const std::string sBefore = treePicture(root->node());
  auto stream = gcnew<MeddlingStream>(documentOf(root));
  vMeddle(*stream, root);
  EXPECT_TRUE(root->boRead(stream));
  EXPECT_TRUE(m_boMet);
  EXPECT_EQ(treePicture(root->node()), sBefore);
  root->Dispose();
}

INSTANTIATE_TEST_SUITE_P(Changes, HostStreamReentryTest, ::testing::ValuesIn(meddlingsGet()),
                         [](const auto& info) { return info.param.m_sName; });

// Reading the tree, saving it once more and changing an item of no tree stay allowed.
TEST(HostStreamReentryTest, ReadsAndItemsOfNoTreeAreAllowedDuringASave) {
  Ref<Node> root = treeMake();
  auto stream = gcnew<MeddlingStream>();
  auto item = gcnew<Item>(u"free"_hs, u""_hs, u""_hs);
  bool boMet = false;
  stream->vAtFirstTransfer([&] {
    EXPECT_EQ(root->children()->get_Count(), 3);
    EXPECT_NE(root->nodeByIdGet(u"leaf"_hs), nullptr);
    EXPECT_TRUE(root->boWrite(gcnew<MemoryStream>()));
    item->set_Name(u"changed"_hs);
    boMet = true;
  });
  EXPECT_TRUE(root->boWrite(stream));
  EXPECT_TRUE(boMet);
  item->Dispose();
  root->Dispose();
}

// A refusal the stream lets through ends the save with it, and the tree takes changes
// again afterwards.
TEST(HostStreamReentryTest, ARefusalThatEscapesTheStreamEndsTheSave) {
  Ref<Node> root = treeMake();
  auto stream = gcnew<MeddlingStream>();
  stream->vAtFirstTransfer([&root] { root->nodeAdd(u"d"_hs, u""_hs, u""_hs); });
  EXPECT_THROW(root->boWrite(stream), System::InvalidOperationException);
  EXPECT_NE(root->nodeAdd(u"d"_hs, u""_hs, u""_hs), nullptr);
  root->Dispose();
}

}  // namespace
