// The root of the host runtime's reference types, and host references to them.
//
// A host reference (`Ref<T>`, the stand-in for `T^`) is nullable and copyable; copying
// one never copies the object, and two references are equal only when they refer to the
// same object. Dereferencing a null reference throws System::NullReferenceException.
// Objects are created with gcnew<T>(...). Reference counting stands in for the collector:
// an object lives while a reference to it exists, and when the last one goes its C++
// destructor runs, which is the host runtime's collection of it. Counting is atomic, so
// references may be copied and dropped on any thread.
//
// Equality of two references is identity, except between two string references, which
// compare by value as `String^ == String^` does in the host (see String.h).
//
// Where the stand-in differs from a collector: an object's count starts when gcnew
// returns, so a constructor must not let a reference to `this` that it made go again
// (that would collect the object being built). Allocation failures surface as
// std::bad_alloc rather than OutOfMemoryException.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace System {

using Byte = std::uint8_t;
using IntPtr = std::intptr_t;

[[noreturn]] void vNullReferenceThrow();

template <class T>
class Ref;
class String;

// A reference to U converts to a reference to T.
template <class U, class T>
concept PointsTo = std::is_convertible_v<U*, T*>;

class Object {
 public:
  Object() noexcept = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

 protected:
  // What the runtime calls before collecting an object that has a finalizer.
  virtual void Finalize() {}

 private:
  template <class T>
  friend class Ref;
  friend std::size_t ReferenceCountGet(const Object& object) noexcept;

  void vReferenceAdd() const noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
  void vReferenceDrop() const noexcept {
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete this;
    }
  }

  mutable std::atomic<std::size_t> m_references{0};
};

// Number of host references to `object` (a diagnostic of the stand-in).
inline std::size_t ReferenceCountGet(const Object& object) noexcept {
  return object.m_references.load(std::memory_order_acquire);
}

template <class T>
class Ref {
 public:
  using element_type = T;

  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  // Takes a new reference on a live object, such as `this` inside a member.
  explicit Ref(T* p) noexcept : m_p(p) { vAdd(); }
  Ref(const Ref& other) noexcept : m_p(other.m_p) { vAdd(); }
  Ref(Ref&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  template <PointsTo<T> U>
  Ref(const Ref<U>& other) noexcept : m_p(other.get()) {
    vAdd();
  }
  template <PointsTo<T> U>
  Ref(Ref<U>&& other) noexcept : m_p(other.release()) {}
  ~Ref() { vDrop(); }

  Ref& operator=(Ref other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }

  T* operator->() const {
    if (m_p == nullptr) {
      vNullReferenceThrow();
    }
    return m_p;
  }
  T& operator*() const { return *operator->(); }
  T* get() const noexcept { return m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }

  // Gives up this reference without dropping it; the caller takes it over.
  T* release() noexcept { return std::exchange(m_p, nullptr); }

  friend bool operator==(const Ref& a, const Ref& b) noexcept {
    if constexpr (std::is_same_v<T, String>) {
      return T::Equals(a, b);  // by value, as `String^ == String^` in the host
    } else {
      return a.m_p == b.m_p;
    }
  }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }

 private:
  void vAdd() const noexcept {
    if (m_p != nullptr) {
      static_cast<const Object*>(m_p)->vReferenceAdd();
    }
  }
  void vDrop() noexcept {
    if (m_p != nullptr) {
      static_cast<const Object*>(std::exchange(m_p, nullptr))->vReferenceDrop();
    }
  }

  T* m_p = nullptr;
};

// Creates a host object; a constructor that throws leaves nothing allocated.
template <class T, class... Args>
Ref<T> gcnew(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

// Enumeration through a reference, as the host's `for each`: `for (auto& e : ref)` keeps
// the enumerated object alive for the whole loop, also when `ref` is a temporary.
template <class T>
auto begin(const Ref<T>& collection) -> decltype(collection->begin()) {
  return collection->begin();
}
template <class T>
auto end(const Ref<T>& collection) -> decltype(collection->end()) {
  return collection->end();
}

// The host runtime's checked downcast of a reference (null when the object is not a T).
template <class T, class U>
Ref<T> dynamic_ref_cast(const Ref<U>& reference) noexcept {
  return Ref<T>(dynamic_cast<T*>(reference.get()));
}

}  // namespace System
