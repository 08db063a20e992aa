// The collector's services that native code calls.
//
// The stand-in collects an object only when its last reference goes (see Object.h), so
// KeepAlive has nothing to do at run time; it marks where a member's native work on an
// object ends. No finalizer ever runs on its own, so SuppressFinalize only checks its
// argument, as the host runtime does.
#pragma once

#include "System/Object.h"

namespace System {

class GC {
 public:
  static void KeepAlive(const Object* object) noexcept { (void)object; }
  template <class T>
  static void KeepAlive(const Ref<T>& object) noexcept {
    KeepAlive(object.get());
  }
  // Throws ArgumentNullException ("obj") for null.
  static void SuppressFinalize(const Object* object);
  template <class T>
  static void SuppressFinalize(const Ref<T>& object) {
    SuppressFinalize(object.get());
  }
};

}  // namespace System
