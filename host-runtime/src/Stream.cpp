/*
 * Length, position and seeking end in NotSupportedException here. WriteAsync runs the blocking
 * Write on the calling thread and reports its outcome through an already finished task. Close
 * disposes first and then takes the object off finalization.
 */
#include "System/IO/Stream.h"

#include "System/Exceptions.h"
#include "System/GC.h"

namespace System::IO {

namespace {

[[noreturn]] void vNotSupportedThrow() {
  throw NotSupportedException();
}

}  // namespace

std::int64_t Stream::get_Length() {
  vNotSupportedThrow();
}
std::int64_t Stream::get_Position() {
  vNotSupportedThrow();
}
void Stream::set_Position(std::int64_t) {
  vNotSupportedThrow();
}
std::int64_t Stream::Seek(std::int64_t, SeekOrigin) {
  vNotSupportedThrow();
}
void Stream::SetLength(std::int64_t) {
  vNotSupportedThrow();
}

// The bytes are written before this returns. An exception from Write does not leave this call: it
// is stored in the task and surfaces when the task is waited for.
Ref<Threading::Tasks::Task> Stream::WriteAsync(Ref<cli::array<Byte>> buffer, int offset,
                                               int count) {
  try {
    Write(std::move(buffer), offset, count);
  } catch (...) {
    return Threading::Tasks::Task::FromException(std::current_exception());
  }
  return Threading::Tasks::Task::get_CompletedTask();
}

void Stream::Close() {
  Dispose(true);
  // Reached only when Dispose did not throw.
  GC::SuppressFinalize(this);
}

void Stream::vBufferArgumentsCheck(const Ref<cli::array<Byte>>& buffer, int offset, int count) {
  if (buffer == nullptr) {
    throw ArgumentNullException(String::From(u"buffer"), String::From(u"Buffer cannot be null."));
  }
  if (offset < 0) {
    throw ArgumentOutOfRangeException(String::From(u"offset"),
                                      String::From(u"Non-negative number required."));
  }
  if (count < 0) {
    throw ArgumentOutOfRangeException(String::From(u"count"),
                                      String::From(u"Non-negative number required."));
  }
  // Subtracting cannot overflow, as offset is known to be non-negative here, while offset + count
  // could. With length 10 and offset 8, a count of 2 passes and 3 throws.
  if (buffer->get_Length() - offset < count) {
    throw ArgumentException(
        String::From(u"Offset and length were out of bounds for the array or count is greater "
                     u"than the number of elements from index to the end of the source "
                     u"collection."));
  }
}

}  // namespace System::IO
