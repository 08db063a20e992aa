/*
 * Throws the refusal for vChangeCheck out of line, leaving the inline caller just a counter test
 * and a call.
 */
#include "HostStreamCall.h"

#include "System/Exceptions.h"

namespace kal::bridge::definition::details {

void HostStreamCall::vChangeRefuse() {
  throw System::InvalidOperationException(System::String::From(
      u"A tree cannot be changed while a document is loaded or saved through a host stream "
      u"on this thread."));
}

}  // namespace kal::bridge::definition::details
