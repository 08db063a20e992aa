/*
 * Rejects a null argument to SuppressFinalize and does nothing for others.
 */
#include "System/GC.h"

#include "System/Exceptions.h"

namespace System {

void GC::SuppressFinalize(const Object* object) {
  if (object == nullptr) {
    throw ArgumentNullException(String::From(u"obj"));
  }
}

}  // namespace System
