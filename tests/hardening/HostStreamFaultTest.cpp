// Host stream faults at the k-th transfer, swept over k, for loads and saves of a document
// several blocks long: the exception or false reaches the caller, a failed load leaves
// the node as it was, a save hands the stream only a prefix of the document, and no
// GCHandle or reference on the stream is left behind. A short read is no fault: the load
// must succeed as with whole blocks.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "FaultStream.h"
#include "SampleTree.h"
#include "System/Exceptions.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/definition/Node.h"
#include "support/TreePicture.h"

namespace {

using kal::bridge::definition::Node;
using kal::test::FaultStream;
using Fault = FaultStream::Fault;
using System::gcnew;
using System::Ref;
using System::Runtime::InteropServices::GCHandle;

constexpr std::size_t kNoFault = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kBlock = 1024;

// How a call ended.
enum class Outcome { True, False, IoFailure, NotSupported, BrokenCount };

struct Ending {
  Outcome outcome;
  std::u16string sMessage;  // of an IOException
};

template <class Call>
Ending endingOf(Call call) {
  try {
    return {call() ? Outcome::True : Outcome::False, {}};
  } catch (const System::IO::IOException& error) {
    return {Outcome::IoFailure, std::u16string(error.get_Message()->view())};
  } catch (const System::NotSupportedException&) {
    return {Outcome::NotSupported, {}};
  } catch (const System::InvalidOperationException&) {
    return {Outcome::BrokenCount, {}};
  }
}

class HostStreamFaultTest : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    m_handlesBefore = GCHandle::LiveCount();
    const Ref<Node> source = gcnew<Node>();
    kal::test::vSampleTreeFill(*source, 40, u"doc");
    m_document = kal::test::sDocumentOf(*source);
    source->Dispose();
    ASSERT_GT(m_document.size(), 5 * kBlock) << "the document should span several blocks";
  }
  void TearDown() override { EXPECT_EQ(GCHandle::LiveCount(), m_handlesBefore); }

  // A root that already holds a tree, for a load to merge into.
  static Ref<Node> targetMake() {
    Ref<Node> root = gcnew<Node>();
    kal::test::vSampleTreeFill(*root, 4, u"kept");
    return root;
  }

  std::string m_document;
  std::size_t m_handlesBefore = 0;
};

class HostStreamLoadFault : public HostStreamFaultTest {};

TEST_P(HostStreamLoadFault, FailedLoadLeavesTheNodeUnchanged) {
  const Ref<Node> reference = targetMake();
  const std::string before = kal::test::treePicture(reference->node());
  const auto clean = gcnew<FaultStream>(m_document, GetParam(), kNoFault);
  ASSERT_TRUE(reference->boRead(clean));
  const std::string loaded = kal::test::treePicture(reference->node());
  reference->Dispose();
  ASSERT_GT(clean->deliveriesCount(), 5u);

  for (std::size_t faultAt = 1; faultAt <= clean->transfersCount() + 1; ++faultAt) {
    SCOPED_TRACE("fault at transfer " + std::to_string(faultAt));
    const Ref<Node> root = targetMake();
    const auto stream = gcnew<FaultStream>(m_document, GetParam(), faultAt);
    const std::size_t streamReferences = System::ReferenceCountGet(*stream);
    const Ending ending = endingOf([&] { return root->boRead(stream); });

    const bool boDocumentCut = faultAt <= clean->deliveriesCount();
    Outcome expected = Outcome::True;
    if (stream->boFaultMet()) {
      switch (GetParam()) {
        case Fault::Throw:
          expected = Outcome::IoFailure;
          EXPECT_EQ(ending.sMessage, FaultStream::sFailureMessage(faultAt));
          break;
        case Fault::Refuse:
        case Fault::End:
          expected = boDocumentCut ? Outcome::False : Outcome::True;
          break;
        case Fault::CountNegative:
        case Fault::CountOverRequest:
          expected = Outcome::BrokenCount;
          break;
        case Fault::Short:
        case Fault::ThrowFromTask:
          break;
      }
    } else {
      EXPECT_GT(faultAt, clean->transfersCount()) << "the fault was not met";
    }
    EXPECT_EQ(ending.outcome, expected);
    EXPECT_EQ(kal::test::treePicture(root->node()), expected == Outcome::True ? loaded : before);
    EXPECT_EQ(System::ReferenceCountGet(*stream), streamReferences);
    EXPECT_EQ(GCHandle::LiveCount(), m_handlesBefore);
    root->Dispose();
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, HostStreamLoadFault,
                         ::testing::Values(Fault::Throw, Fault::Refuse, Fault::End, Fault::Short,
                                           Fault::CountNegative, Fault::CountOverRequest),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

class HostStreamSaveFault : public HostStreamFaultTest {};

TEST_P(HostStreamSaveFault, FailedSaveReachesTheCallerAndWritesAPrefix) {
  const Ref<Node> root = gcnew<Node>();
  kal::test::vSampleTreeFill(*root, 40, u"doc");
  const std::string before = kal::test::treePicture(root->node());
  const auto clean = gcnew<FaultStream>("", GetParam(), kNoFault);
  ASSERT_TRUE(root->boWrite(clean));
  ASSERT_EQ(clean->written(), m_document);

  for (std::size_t faultAt = 1; faultAt <= clean->transfersCount() + 1; ++faultAt) {
    SCOPED_TRACE("fault at transfer " + std::to_string(faultAt));
    const auto stream = gcnew<FaultStream>("", GetParam(), faultAt);
    const std::size_t streamReferences = System::ReferenceCountGet(*stream);
    const Ending ending = endingOf([&] { return root->boWrite(stream); });

    if (!stream->boFaultMet()) {
      EXPECT_GT(faultAt, clean->transfersCount()) << "the fault was not met";
      EXPECT_EQ(ending.outcome, Outcome::True);
      EXPECT_EQ(stream->written(), m_document);
    } else if (GetParam() == Fault::Refuse) {
      // What the host stream says of a write it cannot take: false from a refused put, or
      // its NotSupportedException from the flush the writer asks for all the same.
      EXPECT_TRUE(ending.outcome == Outcome::False || ending.outcome == Outcome::NotSupported);
    } else {
      EXPECT_EQ(ending.outcome, Outcome::IoFailure);
      EXPECT_EQ(ending.sMessage, FaultStream::sFailureMessage(faultAt));
    }
    if (stream->boFaultMet()) {
      EXPECT_EQ(stream->written(), m_document.substr(0, (faultAt - 1) * kBlock))
          << "the blocks before the fault, in order, and nothing after";
    }
    EXPECT_EQ(kal::test::treePicture(root->node()), before);
    EXPECT_EQ(System::ReferenceCountGet(*stream), streamReferences);
    EXPECT_EQ(GCHandle::LiveCount(), m_handlesBefore);
  }
  root->Dispose();
}

INSTANTIATE_TEST_SUITE_P(Faults, HostStreamSaveFault,
                         ::testing::Values(Fault::Throw, Fault::ThrowFromTask, Fault::Refuse),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

}  // namespace
