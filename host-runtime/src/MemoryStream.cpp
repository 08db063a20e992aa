/*
 * Keeps a stream's content in the first m_length bytes of one array, with what follows as spare
 * room. Reads and writes start at m_position, which may lie beyond the content; the gap is filled
 * only when a write lands there. Writes and SetLength get their room from vCapacityEnsure, which
 * replaces the array or throws before length or position has changed. Closing only clears flags
 * and keeps the array, which is why ToArray still works.
 */
#include "System/IO/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "System/Exceptions.h"

namespace System::IO {

namespace {

constexpr std::int64_t kMaxLength = std::numeric_limits<int>::max();
// The longest byte array the host runtime makes; growth stops there unless more is needed.
constexpr std::int64_t kMaxByteArrayLength = 0x7FFFFFC7;

[[noreturn]] void vTooLongThrow(const char16_t* paramName) {
  throw ArgumentOutOfRangeException(
      String::From(paramName),
      String::From(u"Stream length must be non-negative and less than 2^31 - 1 - origin."));
}

}  // namespace

MemoryStream::MemoryStream(int capacity) {
  if (capacity < 0) {
    throw ArgumentOutOfRangeException(String::From(u"capacity"),
                                      String::From(u"Capacity must be positive."));
  }
  m_buffer = gcnew<cli::array<Byte>>(capacity);
}

// The whole array counts as content from the start, so reading works at once and writing
// overwrites from position 0. The null check looks at the member because the parameter has been
// moved from.
MemoryStream::MemoryStream(Ref<cli::array<Byte>> buffer, bool writable)
    : m_buffer(std::move(buffer)), m_boWritable(writable), m_boExpandable(false) {
  if (m_buffer == nullptr) {
    throw ArgumentNullException(String::From(u"buffer"), String::From(u"Buffer cannot be null."));
  }
  m_length = m_buffer->get_Length();
}

void MemoryStream::vOpenCheck() const {
  if (!m_boOpen) {
    throw ObjectDisposedException(nullptr, String::From(u"Cannot access a closed Stream."));
  }
}

std::int64_t MemoryStream::get_Length() {
  vOpenCheck();
  return m_length;
}

std::int64_t MemoryStream::get_Position() {
  vOpenCheck();
  return m_position;
}

void MemoryStream::set_Position(std::int64_t value) {
  // The host rejects a negative value before it looks at whether the stream is open.
  if (value < 0) {
    throw ArgumentOutOfRangeException(String::From(u"value"),
                                      String::From(u"Non-negative number required."));
  }
  vOpenCheck();
  if (value > kMaxLength) {
    vTooLongThrow(u"value");
  }
  // Moving beyond the end is allowed and changes neither length nor capacity.
  m_position = static_cast<int>(value);
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  vOpenCheck();
  if (offset > kMaxLength) {
    vTooLongThrow(u"offset");
  }
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      base = 0;
      break;
    case SeekOrigin::Current:
      base = m_position;
      break;
    case SeekOrigin::End:
      base = m_length;
      break;
    default:
      throw ArgumentException(String::From(u"Invalid seek origin."));
  }
  // The sum cannot overflow 64 bits: base lies between 0 and 2^31 - 1, and offset was capped
  // above. With length 10, an offset of -3 from End gives 7.
  const std::int64_t target = base + offset;
  if (target < 0) {
    throw IOException(String::From(
        u"An attempt was made to move the position before the beginning of the stream."));
  }
  if (target > kMaxLength) {
    vTooLongThrow(u"offset");
  }
  m_position = static_cast<int>(target);
  return m_position;
}

void MemoryStream::SetLength(std::int64_t value) {
  if (value < 0 || value > kMaxLength) {
    vTooLongThrow(u"value");
  }
  // A closed stream is not writable, so it fails here too, as in the host.
  if (!m_boWritable) {
    throw NotSupportedException(String::From(u"Stream does not support writing."));
  }
  vCapacityEnsure(value);
  if (value > m_length) {
    // Spare room may hold old bytes from before an earlier shortening, so the newly exposed part
    // is cleared.
    std::memset(m_buffer->data() + m_length, 0, static_cast<std::size_t>(value - m_length));
  }
  m_length = static_cast<int>(value);
  // A position beyond the new length is pulled back to it: at position 8, SetLength(5) leaves 5.
  m_position = std::min(m_position, m_length);
}

int MemoryStream::get_Capacity() const {
  vOpenCheck();
  return m_buffer->get_Length();
}

// Makes the array hold at least `needed` bytes. Capacity 0 with 1 needed grows to 256; capacity
// 256 with 257 needed grows to 512. The old array is replaced only after the copy, so a failed
// allocation leaves the stream as it was.
void MemoryStream::vCapacityEnsure(std::int64_t needed) {
  const int capacity = m_buffer->get_Length();
  if (needed <= capacity) {
    return;
  }
  if (!m_boExpandable) {
    throw NotSupportedException(String::From(u"Memory stream is not expandable."));
  }
  // The host runtime's growth: at least 256 bytes and at least double, but doubling stops
  // at the longest byte array.
  std::int64_t grown = std::max<std::int64_t>({needed, 256, 2 * std::int64_t{capacity}});
  if (2 * std::int64_t{capacity} > kMaxByteArrayLength) {
    grown = std::max(needed, kMaxByteArrayLength);
  }
  Ref<cli::array<Byte>> larger = gcnew<cli::array<Byte>>(static_cast<int>(grown));
  std::memcpy(larger->data(), m_buffer->data(), static_cast<std::size_t>(m_length));
  m_buffer = std::move(larger);
}

int MemoryStream::Read(Ref<cli::array<Byte>> buffer, int offset, int count) {
  vBufferArgumentsCheck(buffer, offset, count);
  vOpenCheck();
  // Negative when the position is beyond the end, for example 10 - 25 = -15, which reads as end of
  // stream.
  const int available = std::min(m_length - m_position, count);
  if (available <= 0) {
    return 0;
  }
  // memmove: the caller may pass the very array a stream over an array reads from.
  std::memmove(buffer->data() + offset, m_buffer->data() + m_position,
               static_cast<std::size_t>(available));
  m_position += available;
  return available;
}

void MemoryStream::Write(Ref<cli::array<Byte>> buffer, int offset, int count) {
  vBufferArgumentsCheck(buffer, offset, count);
  vOpenCheck();
  if (!m_boWritable) {
    throw NotSupportedException(String::From(u"Stream does not support writing."));
  }
  // Summed in 64 bits, since position plus count can exceed an int.
  const std::int64_t end = std::int64_t{m_position} + count;
  if (end > kMaxLength) {
    throw IOException(String::From(u"Stream was too long."));
  }
  if (end > m_length) {
    vCapacityEnsure(end);
    // With length 10, position 15 and count 5, bytes 10 to 14 are cleared, 15 to 19 are written
    // and the length becomes 20. A count of 0 beyond the end also extends the length, up to the
    // position.
    if (m_position > m_length) {
      std::memset(m_buffer->data() + m_length, 0, static_cast<std::size_t>(m_position - m_length));
    }
    m_length = static_cast<int>(end);
  }
  std::memmove(m_buffer->data() + m_position, buffer->data() + offset,
               static_cast<std::size_t>(count));
  m_position = static_cast<int>(end);
}

Ref<Threading::Tasks::Task> MemoryStream::WriteAsync(Ref<cli::array<Byte>> buffer, int offset,
                                                     int count) {
  // Argument errors are raised at once; failures of the write itself go into the task.
  vBufferArgumentsCheck(buffer, offset, count);
  // Write makes the checks for a closed, read-only or full stream, so those failures reach the
  // caller through the task.
  return Stream::WriteAsync(std::move(buffer), offset, count);
}

Ref<cli::array<Byte>> MemoryStream::ToArray() const {
  Ref<cli::array<Byte>> copy = gcnew<cli::array<Byte>>(m_length);
  std::memcpy(copy->data(), m_buffer->data(), static_cast<std::size_t>(m_length));
  return copy;
}

void MemoryStream::Dispose(bool disposing) {
  if (disposing) {
    m_boOpen = false;
    // SetLength tests only this flag and not m_boOpen, so clearing it is what makes SetLength fail
    // after closing.
    m_boWritable = false;
    m_boExpandable = false;
  }
  Stream::Dispose(disposing);
}

}  // namespace System::IO
