// How the handles create and release the records they own: storage is allocated first,
// the record is constructed into it, and a failure on the way frees the storage and
// passes on; release destroys the record once and clears the handle's pointer.
#pragma once

#include <new>

#include "System/Exceptions.h"

namespace kal::bridge::definition::details {

// `construct(storage)` placement-constructs the record and returns it.
template <class TRecord, class Construct>
TRecord* recordCreate(Construct construct) {
  void* storage = ::operator new(sizeof(TRecord));
  try {
    return construct(storage);
  } catch (...) {
    ::operator delete(storage);
    throw;
  }
}

// The disposal body of both handles: an owning handle destroys its record on the first
// call; later calls, and any call on a borrowing handle, do nothing.
template <class TRecord>
void vOwnedRecordRelease(TRecord*& pRecord, bool boDelete) noexcept {
  if (boDelete && pRecord != nullptr) {
    delete pRecord;
    pRecord = nullptr;
  }
}

// The record of a handle that may have released it: an owning handle clears its pointer on
// disposal, and every later use but disposal throws System::ObjectDisposedException.
template <class TRecord>
TRecord& recordLive(TRecord* pRecord, const char16_t* sHandleName) {
  if (pRecord == nullptr) {
    throw System::ObjectDisposedException(System::String::From(sHandleName));
  }
  return *pRecord;
}

}  // namespace kal::bridge::definition::details
