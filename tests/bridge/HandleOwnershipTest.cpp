// The ownership model both handle classes share: an owning handle releases its record on
// its first disposal only, through the overridable Dispose(bool); collection, finalizing
// disposal and disposal of a borrowing handle release nothing.
#include <gtest/gtest.h>

#include "HandleProbe.h"
#include "System/Object.h"
#include "support/HostExpect.h"

namespace {

using namespace System::literals;
using kal::test::HandleProbe;

struct ItemHandle {
  using Probe = HandleProbe<kal::bridge::definition::Item>;
  using Record = kal::definition::Item;
  static System::Ref<Probe> owningMake() {
    return System::gcnew<Probe>(u"owned"_hs, u"name"_hs, u"description"_hs);
  }
  static kal::definition::Item& itemOf(Record& record) { return record; }
  static System::Ref<System::String> idGet(Probe& handle) { return handle.get_Id(); }
};

struct NodeHandle {
  using Probe = HandleProbe<kal::bridge::definition::Node>;
  using Record = kal::definition::Node;
  static System::Ref<Probe> owningMake() {
    System::Ref<Probe> root = System::gcnew<Probe>();
    root->node().item().vIdSet("owned");
    root->node().nodeAdd(kal::definition::Item("child", "", ""));
    return root;
  }
  static kal::definition::Item& itemOf(Record& record) { return record.item(); }
  static System::Ref<System::String> idGet(Probe& handle) { return handle.item()->get_Id(); }
};

template <class THandle>
class HandleOwnershipTest : public ::testing::Test {};

using Handles = ::testing::Types<ItemHandle, NodeHandle>;
class HandleNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, ItemHandle> ? "Item" : "Node";
  }
};
TYPED_TEST_SUITE(HandleOwnershipTest, Handles, HandleNames);

// A double release would show as a double free under the sanitizers.
TYPED_TEST(HandleOwnershipTest, FirstDisposalReleasesByClearingThePointerLaterOnesNothing) {
  System::Ref<typename TypeParam::Probe> handle = TypeParam::owningMake();
  EXPECT_TRUE(handle->boDeleteGet());
  ASSERT_NE(handle->pRecordGet(), nullptr);

  handle->Dispose();
  EXPECT_EQ(handle->pRecordGet(), nullptr);
  EXPECT_EQ(handle->disposingCallsGet(), 1) << "Dispose() must reach the override";

  EXPECT_NO_THROW(handle->Dispose());
  EXPECT_EQ(handle->pRecordGet(), nullptr);
  EXPECT_EQ(handle->disposingCallsGet(), 2);
}

TYPED_TEST(HandleOwnershipTest, FinalizingDisposalReleasesNothing) {
  System::Ref<typename TypeParam::Probe> handle = TypeParam::owningMake();
  auto* pRecord = handle->pRecordGet();

  handle->vFinalizingDispose();
  EXPECT_EQ(handle->pRecordGet(), pRecord);
  EXPECT_EQ(TypeParam::itemOf(*pRecord).sIdGet(), "owned");

  handle->Dispose();
  EXPECT_EQ(handle->pRecordGet(), nullptr);
}

// Collection is the C++ destructor here; the record must outlive it untouched. The test
// then frees the record itself, as no handle will.
TYPED_TEST(HandleOwnershipTest, CollectionOfAnUndisposedOwningHandleReleasesNothing) {
  System::Ref<typename TypeParam::Probe> handle = TypeParam::owningMake();
  bool boCollected = false;
  handle->vCollectionReport(&boCollected);
  auto* pRecord = handle->pRecordGet();
  ASSERT_EQ(System::ReferenceCountGet(*handle), 1u);

  handle = nullptr;
  ASSERT_TRUE(boCollected);
  EXPECT_EQ(TypeParam::itemOf(*pRecord).sIdGet(), "owned");
  delete pRecord;
}

// A record the handle does not own (here on the stack): freeing it would be caught by the
// sanitizers, and the handle stays usable after its disposal.
TYPED_TEST(HandleOwnershipTest, DisposingABorrowingHandleReleasesNothing) {
  typename TypeParam::Record record;
  TypeParam::itemOf(record).vIdSet("borrowed");
  bool boCollected = false;
  {
    System::Ref<typename TypeParam::Probe> handle =
        System::gcnew<typename TypeParam::Probe>(record);
    handle->vCollectionReport(&boCollected);
    EXPECT_FALSE(handle->boDeleteGet());
    EXPECT_EQ(handle->pRecordGet(), &record);

    handle->Dispose();
    handle->Dispose();
    EXPECT_EQ(handle->pRecordGet(), &record);
    EXPECT_EQ(handle->disposingCallsGet(), 2);
    EXPECT_EQ(kal::test::unitsOf(TypeParam::idGet(*handle)), u"borrowed");
  }
  EXPECT_TRUE(boCollected);
  EXPECT_EQ(TypeParam::itemOf(record).sIdGet(), "borrowed");
}

}  // namespace
