// Allocation failure in every member of both handles: the failing allocator is swept over
// each call, and after each failure nothing the call allocated stays allocated (the leak
// checker's to see), no GCHandle is left, and the tree and every text are as before.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"
#include "support/AllocationControl.h"
#include "support/HostExpect.h"
#include "support/TreePicture.h"

namespace {

using namespace System::literals;
using kal::bridge::definition::Item;
using kal::bridge::definition::Node;
using System::gcnew;
using System::Ref;
using System::String;
using System::Runtime::InteropServices::GCHandle;

// A tree of a root with three children, one of them with a grandchild, and a free item.
// The texts are long enough that every conversion and copy of them allocates.
struct Scene {
  // Member initializers run before this body, in declaration order, so the texts and the root are
  // ready here. The whole tree is built before the sweep starts, which keeps these allocations out
  // of it.
  Scene() {
    root->item()->set_Id(u"the root of the tree in this scene"_hs);
    child = root->nodeAdd(u"the first child of the root node"_hs, sText, sText);
    child->nodeAdd(u"the grandchild below the first child"_hs, sText, sText);
    root->nodeAdd(u"the second child of the root node"_hs, sText, sText);
    root->nodeAdd(u"the third child of the root node"_hs, sText, sText);
  }
  // Both handles own their records, and dropping the last reference to an owning handle does not
  // free its record, so each needs its own disposal. nodeAdd copies an item, so the free item
  // stays separate from the tree even after NodeAddItem.
  ~Scene() {
    item->Dispose();
    root->Dispose();
  }

  // Reads the records directly instead of through the host properties, so looking at the state
  // converts no text to a host string.
  std::string snapshot() {
    const kal::definition::Item& record = item->item();
    return kal::test::treePicture(root->node()) + " item {" + record.sIdGet() + "|" +
           record.sNameGet() + "|" + record.sDescriptionGet() + "}";
  }

  // Must stay above item, whose initializer uses it. The characters cover every UTF-8 length: the
  // Latin letters take one byte, é two, 漢 three and 😀 four.
  const Ref<String> sText = u"a text of more than fifteen bytes: é 漢 😀"_hs;
  const Ref<String> sOther = u"another text that does not fit in place"_hs;
  const Ref<Node> root = gcnew<Node>();
  Ref<Node> child;
  const Ref<Item> item = gcnew<Item>(u"a free item not in the tree yet"_hs, sText, sText);
};

struct SweepCase {
  std::string sName;
  std::function<void(Scene&)> attempt;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// parameter's bytes.
void PrintTo(const SweepCase& sweepCase, std::ostream* os) {
  *os << sweepCase.sName;
}

class AllocationFailureTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(AllocationFailureTest, FailureLeavesNothingAllocatedAndNothingChanged) {
  Scene scene;
  // Both baselines are taken once, before the sweep, so a change left by one failed attempt cannot
  // become the accepted state for the next.
  const std::string before = scene.snapshot();
  const std::size_t handlesBefore = GCHandle::LiveCount();
  const std::size_t allocations = kal::test::allocationFailuresSweep(
      [&] { GetParam().attempt(scene); },
      [&](std::size_t failAt) {
        EXPECT_EQ(scene.snapshot(), before) << "allocation " << failAt;
        EXPECT_EQ(GCHandle::LiveCount(), handlesBefore) << "allocation " << failAt;
      });
  // Guards against an empty pass: with no allocation met, the check above would have compared
  // nothing.
  EXPECT_GT(allocations, 0u) << "the sweep met no allocation";
  EXPECT_EQ(GCHandle::LiveCount(), handlesBefore);
}

// Attempts that make an owning handle dispose it themselves; ItemWrap and NodeWrap borrow a record
// and need no disposal. The setters write sOther, which differs from the scene's texts, so a write
// that took effect despite a failure would show in the snapshot.
INSTANTIATE_TEST_SUITE_P(
    Members, AllocationFailureTest,
    ::testing::ValuesIn(std::vector<SweepCase>{
        {"ItemFromTexts", [](Scene& s) { gcnew<Item>(s.sOther, s.sText, s.sOther)->Dispose(); }},
        {"ItemCopy", [](Scene& s) { gcnew<Item>(s.item)->Dispose(); }},
        {"ItemWrap", [](Scene& s) { gcnew<Item>(s.root->node().item()); }},
        {"ItemIdGet", [](Scene& s) { s.item->get_Id(); }},
        {"ItemIdSet", [](Scene& s) { s.item->set_Id(s.sOther); }},
        {"ItemNameGet", [](Scene& s) { s.item->get_Name(); }},
        {"ItemNameSet", [](Scene& s) { s.item->set_Name(s.sOther); }},
        {"ItemDescriptionGet", [](Scene& s) { s.item->get_Description(); }},
        {"ItemDescriptionSet", [](Scene& s) { s.item->set_Description(s.sOther); }},
        {"TreeItemNameSet", [](Scene& s) { s.child->item()->set_Name(s.sOther); }},
        {"NodeRoot", [](Scene&) { gcnew<Node>()->Dispose(); }},
        {"NodeWrap", [](Scene& s) { gcnew<Node>(s.root->node()); }},
        {"NodeItem", [](Scene& s) { s.root->item(); }},
        {"NodeAddItem", [](Scene& s) { s.root->nodeAdd(s.item); }},
        {"NodeAddTexts", [](Scene& s) { s.child->nodeAdd(s.sOther, s.sText, s.sText); }},
        {"NodeByIdGet",
         [](Scene& s) { s.root->nodeByIdGet(u"the grandchild below the first child"_hs); }},
        {"NodeChildren", [](Scene& s) { s.root->children(); }},
    }),
    [](const auto& info) { return info.param.sName; });

}  // namespace
