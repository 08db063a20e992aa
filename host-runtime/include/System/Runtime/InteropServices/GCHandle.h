// GCHandle: a strong handle that keeps a host object reachable from native code until it
// is freed, convertible to and from a pointer-sized value.
//
// Handles live in one process-wide table guarded by a lock, so they may be allocated,
// read and freed on any thread. A freed or never-allocated handle is recognised (each
// value carries its slot's generation) and using it throws InvalidOperationException
// ("Handle is not initialized."); the host recognises only a handle whose own copy was
// freed, and its behaviour for a stale copy is undefined, so the stand-in is stricter.
#pragma once

#include <cstddef>

#include "System/Object.h"

namespace System::Runtime::InteropServices {

enum class GCHandleType { Normal };

class GCHandle {
 public:
  GCHandle() noexcept = default;

  // A new normal (strong) handle on `value`, which may be null.
  static GCHandle Alloc(Ref<Object> value);
  static GCHandle Alloc(Ref<Object> value, GCHandleType type);
  // Releases the handle; the object is no longer kept reachable by it.
  void Free();

  Ref<Object> get_Target() const;
  void set_Target(Ref<Object> value);
  bool get_IsAllocated() const noexcept { return m_value != 0; }

  static IntPtr ToIntPtr(GCHandle handle) noexcept { return handle.m_value; }
  static GCHandle FromIntPtr(IntPtr value);
  explicit operator IntPtr() const noexcept { return m_value; }

  friend bool operator==(GCHandle a, GCHandle b) noexcept { return a.m_value == b.m_value; }

  // Number of handles allocated and not yet freed (a diagnostic of the stand-in).
  static std::size_t LiveCount() noexcept;

 private:
  explicit GCHandle(IntPtr value) noexcept : m_value(value) {}

  IntPtr m_value = 0;
};

}  // namespace System::Runtime::InteropServices
