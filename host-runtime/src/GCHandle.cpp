#include "System/Runtime/InteropServices/GCHandle.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "System/Exceptions.h"

namespace System::Runtime::InteropServices {

namespace {

// A handle's value is its slot's generation in the high half and slot index + 1 in the
// low half, so 0 is never a live handle and a stale value is told from a reused slot.
struct Slot {
  Ref<Object> target;
  std::uint32_t generation = 0;
  bool boAllocated = false;
};

struct HandleTable {
  std::mutex mutex;
  std::vector<Slot> slots;
  std::vector<std::uint32_t>
      freeSlots;  // capacity kept at least slots.size(): Free never allocates
  std::size_t live = 0;
};

// Never destroyed: handles may still be freed while static objects are destroyed.
HandleTable& table() {
  static HandleTable* instance = new HandleTable;
  return *instance;
}

IntPtr valueMake(std::uint32_t index, std::uint32_t generation) {
  return static_cast<IntPtr>((static_cast<std::uint64_t>(generation) << 32) | (index + 1ull));
}

[[noreturn]] void vUninitializedThrow() {
  throw InvalidOperationException(String::From(u"Handle is not initialized."));
}

// REQUIRES: the table's lock is held.
Slot& slotGet(HandleTable& handles, IntPtr value) {
  const auto bits = static_cast<std::uint64_t>(value);
  const std::uint64_t index = (bits & 0xFFFFFFFFu) - 1;
  if (value == 0 || index >= handles.slots.size()) {
    vUninitializedThrow();
  }
  Slot& slot = handles.slots[index];
  if (!slot.boAllocated || slot.generation != static_cast<std::uint32_t>(bits >> 32)) {
    vUninitializedThrow();
  }
  return slot;
}

}  // namespace

GCHandle GCHandle::Alloc(Ref<Object> value) {
  return Alloc(std::move(value), GCHandleType::Normal);
}

GCHandle GCHandle::Alloc(Ref<Object> value, GCHandleType) {
  HandleTable& handles = table();
  std::lock_guard<std::mutex> lock(handles.mutex);
  std::uint32_t index;
  if (handles.freeSlots.empty()) {
    // Grown by doubling, as the slots are: room for one more slot at a time would copy
    // the whole list at every call.
    if (handles.freeSlots.capacity() < handles.slots.size() + 1) {
      handles.freeSlots.reserve(std::max<std::size_t>(2 * handles.slots.size(), 16));
    }
    handles.slots.emplace_back();
    index = static_cast<std::uint32_t>(handles.slots.size() - 1);
  } else {
    index = handles.freeSlots.back();
    handles.freeSlots.pop_back();
  }
  Slot& slot = handles.slots[index];
  slot.target = std::move(value);
  slot.boAllocated = true;
  ++handles.live;
  return GCHandle(valueMake(index, slot.generation));
}

void GCHandle::Free() {
  HandleTable& handles = table();
  Ref<Object> released;  // dropped after the lock, since collection may free handles
  {
    std::lock_guard<std::mutex> lock(handles.mutex);
    Slot& slot = slotGet(handles, m_value);
    released = std::move(slot.target);
    slot.boAllocated = false;
    ++slot.generation;
    handles.freeSlots.push_back(static_cast<std::uint32_t>(&slot - handles.slots.data()));
    --handles.live;
  }
  m_value = 0;
}

Ref<Object> GCHandle::get_Target() const {
  HandleTable& handles = table();
  std::lock_guard<std::mutex> lock(handles.mutex);
  return slotGet(handles, m_value).target;
}

void GCHandle::set_Target(Ref<Object> value) {
  HandleTable& handles = table();
  {
    std::lock_guard<std::mutex> lock(handles.mutex);
    std::swap(slotGet(handles, m_value).target, value);
  }
}

GCHandle GCHandle::FromIntPtr(IntPtr value) {
  HandleTable& handles = table();
  std::lock_guard<std::mutex> lock(handles.mutex);
  slotGet(handles, value);
  return GCHandle(value);
}

std::size_t GCHandle::LiveCount() noexcept {
  HandleTable& handles = table();
  std::lock_guard<std::mutex> lock(handles.mutex);
  return handles.live;
}

}  // namespace System::Runtime::InteropServices
