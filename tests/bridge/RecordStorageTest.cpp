// How the handles create the records they own and find a released one.
#include "RecordStorage.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "support/AllocationControl.h"
#include "support/HostExpect.h"

namespace {

using kal::bridge::definition::details::recordCreate;
using kal::bridge::definition::details::recordLive;

// The string member gives the record a constructor and destructor that do real work, so the leak
// checker and "built" can both show it.
struct Record {
  std::string sText;
};

TEST(RecordCreateTest, ConstructsIntoNewStorage) {
  void* pStorage = nullptr;
  // The callback notes the address it was given, so the check below can tell that the returned
  // record sits at the start of that very storage.
  Record* pRecord = recordCreate<Record>([&](void* storage) {
    pStorage = storage;
    return new (storage) Record{"built"};
  });
  EXPECT_EQ(pRecord, pStorage);
  EXPECT_EQ(pRecord->sText, "built");
  // The caller owns what recordCreate returns and ends it with a plain delete.
  delete pRecord;
}

// The storage is freed on the way out (the leak checker's to see), the error unchanged.
TEST(RecordCreateTest, ConstructionFailurePassesOnAndFreesTheStorage) {
  EXPECT_THROW_MSG(recordCreate<Record>(
                       [](void*) -> Record* { throw std::runtime_error("construction failed"); }),
                   std::runtime_error, "construction failed");
}

TEST(RecordCreateTest, StorageFailureConstructsNothing) {
  bool boConstructed = false;
  // Arming comes directly before the call, so that the request for storage is the allocation that
  // fails. Nothing that allocates may be put between the two.
  kal::test::AllocationControl::vArm(1);
  EXPECT_THROW(recordCreate<Record>([&](void* storage) {
                 boConstructed = true;
                 return new (storage) Record();
               }),
               std::bad_alloc);
  // Disarmed before the next expectation, whose failure message would need to allocate.
  kal::test::AllocationControl::countDisarm();
  EXPECT_FALSE(boConstructed);
}

TEST(RecordLiveTest, LiveRecordIsReturnedItself) {
  Record record;
  // The record is on the stack, so recordLive may only pass the pointer through and must not take
  // ownership.
  EXPECT_EQ(&recordLive(&record, u"Handle"), &record);
}

TEST(RecordLiveTest, ReleasedRecordRaisesObjectDisposedNamingTheHandle) {
  // The template argument is spelled out because nullptr gives no record type to deduce.
  EXPECT_THROW_MSG(recordLive<Record>(nullptr, u"kal.bridge.definition.Handle"),
                   System::ObjectDisposedException,
                   "Cannot access a disposed object.\r\nObject name: "
                   "'kal.bridge.definition.Handle'.");
}

}  // namespace
