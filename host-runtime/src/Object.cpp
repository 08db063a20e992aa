/*
 * Gives the throw of NullReferenceException a function of its own to call.
 */
#include "System/Object.h"

#include "System/Exceptions.h"

namespace System {

void vNullReferenceThrow() {
  throw NullReferenceException();
}

}  // namespace System
