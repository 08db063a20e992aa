// Allocation failure in the four load and save members: the failing allocator is swept
// over each call with a small document, and after each failure the allocation failure
// reached the caller, nothing the call allocated stays allocated (the leak checker's to
// see), no GCHandle and no reference on the host stream is left, the tree and its texts
// are as before, and a save has left the target file as it was with no stray file beside.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FileSupport.h"
#include "SampleTree.h"
#include "System/IO/MemoryStream.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/definition/Node.h"
#include "support/AllocationControl.h"
#include "support/FileBytes.h"
#include "support/HostStreams.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace {

using kal::bridge::definition::Node;
using kal::test::hostPath;
using kal::test::sFileRead;
using kal::test::TemporaryDirectory;
using kal::test::vFileWrite;
using System::gcnew;
using System::Ref;
using System::String;
using System::IO::MemoryStream;
using System::Runtime::InteropServices::GCHandle;

// A root holding a small tree, and a small document that shares some of its keys: loading
// it merges into the tree, so that a failed load has something to spoil.
struct Scene {
  Scene() {
    kal::test::vSampleTreeFill(*root, 2, u"tree");
    const Ref<Node> source = gcnew<Node>();
    kal::test::vSampleTreeFill(*source, 3, u"tree");
    source->item()->set_Name(String::From(u"loaded"));
    document = kal::test::sDocumentOf(*source);
    source->Dispose();
    vFileWrite(sDocumentPath, document);
    vFileWrite(sTargetPath, sTargetContent);
    input = kal::test::memoryStreamOf(document);
  }
  ~Scene() { root->Dispose(); }

  std::vector<std::string> directoryList() const {
    return kal::test::directoryNamesGet(directory.pathGet());
  }

  TemporaryDirectory directory;
  const std::string sDocumentPath = directory.sFileGet("document.xml");
  const std::string sTargetPath = directory.sFileGet("target.xml");
  const std::string sTargetContent = "the old content of the file a save replaces";
  const Ref<Node> root = gcnew<Node>();
  std::string document;
  Ref<MemoryStream> input;
  const Ref<MemoryStream> output = gcnew<MemoryStream>();
};

struct SweepCase {
  std::string sName;
  std::function<bool(Scene&)> attempt;
  // Checks what the call did once it completed; `before` is the tree's snapshot before.
  std::function<void(Scene&, const std::string& before)> completedCheck;
};
void PrintTo(const SweepCase& sweepCase, std::ostream* os) {
  *os << sweepCase.sName;
}

class LoadSaveAllocationTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(LoadSaveAllocationTest, FailureLeavesNothingAllocatedAndNothingChanged) {
  Scene scene;
  const std::string before = kal::test::treePicture(scene.root->node());
  const std::vector<std::string> filesBefore = scene.directoryList();
  const std::size_t handlesBefore = GCHandle::LiveCount();
  const std::size_t inputReferences = System::ReferenceCountGet(*scene.input);
  const std::size_t outputReferences = System::ReferenceCountGet(*scene.output);
  bool boResult = false;
  const std::size_t allocations = kal::test::allocationFailuresSweep(
      [&] { boResult = GetParam().attempt(scene); },
      [&](std::size_t failAt) {
        EXPECT_EQ(kal::test::treePicture(scene.root->node()), before) << "allocation " << failAt;
        EXPECT_EQ(GCHandle::LiveCount(), handlesBefore) << "allocation " << failAt;
        EXPECT_EQ(System::ReferenceCountGet(*scene.input), inputReferences)
            << "allocation " << failAt;
        EXPECT_EQ(System::ReferenceCountGet(*scene.output), outputReferences)
            << "allocation " << failAt;
        EXPECT_EQ(sFileRead(scene.sTargetPath), scene.sTargetContent) << "allocation " << failAt;
        EXPECT_EQ(scene.directoryList(), filesBefore) << "allocation " << failAt;
      });
  EXPECT_GT(allocations, 0u) << "the sweep met no allocation";
  EXPECT_TRUE(boResult) << "the call failed without an allocation failure";
  EXPECT_EQ(GCHandle::LiveCount(), handlesBefore);
  EXPECT_EQ(System::ReferenceCountGet(*scene.input), inputReferences);
  EXPECT_EQ(System::ReferenceCountGet(*scene.output), outputReferences);
  EXPECT_EQ(scene.directoryList(), filesBefore);
  GetParam().completedCheck(scene, before);
}

void vLoadedCheck(Scene& scene, const std::string& before) {
  const std::string after = kal::test::treePicture(scene.root->node());
  EXPECT_NE(after.find("loaded"), std::string::npos) << after;
  EXPECT_NE(after.find("tree-C"), std::string::npos) << "the new child is missing: " << after;
  EXPECT_NE(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Members, LoadSaveAllocationTest,
    ::testing::ValuesIn(std::vector<SweepCase>{
        {"ReadFileName", [](Scene& s) { return s.root->boRead(hostPath(s.sDocumentPath)); },
         vLoadedCheck},
        {"ReadHostStream",
         [](Scene& s) {
           s.input->set_Position(0);
           return s.root->boRead(s.input);
         },
         vLoadedCheck},
        {"WriteFileName", [](Scene& s) { return s.root->boWrite(hostPath(s.sTargetPath)); },
         [](Scene& s, const std::string& before) {
           EXPECT_EQ(kal::test::treePicture(s.root->node()), before);
           EXPECT_EQ(sFileRead(s.sTargetPath), kal::test::sDocumentOf(*s.root));
         }},
        {"WriteHostStream",
         [](Scene& s) {
           s.output->SetLength(0);
           return s.root->boWrite(s.output);
         },
         [](Scene& s, const std::string& before) {
           EXPECT_EQ(kal::test::treePicture(s.root->node()), before);
           EXPECT_EQ(kal::test::streamBytes(*s.output), kal::test::sDocumentOf(*s.root));
         }},
    }),
    [](const auto& info) { return info.param.sName; });

}  // namespace
