// System::IO::MemoryStream: a stream over bytes in memory.
//
// The default form is expandable and grows as the host runtime's does; the form over a
// given array is writable (unless asked otherwise) but not expandable, and reads and
// writes that array in place. After Close the capabilities report false and ToArray and
// Flush still work; SetLength throws NotSupportedException (a closed stream is not
// writable) and every other member ObjectDisposedException ("Cannot access a closed
// Stream."), as in the host. Not thread-safe, as in the host.
//
// Seeking to a position beyond the 2^31 - 1 limit throws ArgumentOutOfRangeException, the
// ArgumentException the host documents for an offset that overflows.
#pragma once

#include "System/IO/Stream.h"

namespace System::IO {

class MemoryStream : public Stream {
 public:
  MemoryStream() : MemoryStream(0) {}
  explicit MemoryStream(int capacity);
  explicit MemoryStream(Ref<cli::array<Byte>> buffer, bool writable = true);

  bool get_CanRead() override { return m_boOpen; }
  bool get_CanWrite() override { return m_boOpen && m_boWritable; }
  bool get_CanSeek() override { return m_boOpen; }
  std::int64_t get_Length() override;
  std::int64_t get_Position() override;
  void set_Position(std::int64_t value) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  void SetLength(std::int64_t value) override;
  int get_Capacity() const;

  int Read(Ref<cli::array<Byte>> buffer, int offset, int count) override;
  void Write(Ref<cli::array<Byte>> buffer, int offset, int count) override;
  Ref<Threading::Tasks::Task> WriteAsync(Ref<cli::array<Byte>> buffer, int offset,
                                         int count) override;

  // A copy of the stream's bytes, also after Close.
  Ref<cli::array<Byte>> ToArray() const;

 protected:
  void Dispose(bool disposing) override;

 private:
  void vOpenCheck() const;
  void vCapacityEnsure(std::int64_t needed);

  Ref<cli::array<Byte>> m_buffer;
  int m_length = 0;
  int m_position = 0;
  bool m_boOpen = true;
  bool m_boWritable = true;
  bool m_boExpandable = true;
};

}  // namespace System::IO
