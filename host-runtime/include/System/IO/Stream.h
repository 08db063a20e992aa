// System::IO::Stream: the abstract host byte stream.
//
// Read returns the number of bytes it placed in the array, 0 at the end of the stream.
// WriteAsync returns a task that completes when the write has; the default runs Write at
// once and puts its failure into the task. Members that a stream does not support throw
// NotSupportedException. Disposal closes the stream.
#pragma once

#include <cstdint>

#include "System/Array.h"
#include "System/IDisposable.h"
#include "System/Object.h"
#include "System/Threading/Tasks/Task.h"

namespace System::IO {

enum class SeekOrigin { Begin, Current, End };

class Stream : public Object, public IDisposable {
 public:
  virtual bool get_CanRead() = 0;
  virtual bool get_CanWrite() = 0;
  virtual bool get_CanSeek() = 0;
  virtual std::int64_t get_Length();
  virtual std::int64_t get_Position();
  virtual void set_Position(std::int64_t value);
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
  virtual void SetLength(std::int64_t value);

  virtual int Read(Ref<cli::array<Byte>> buffer, int offset, int count) = 0;
  virtual void Write(Ref<cli::array<Byte>> buffer, int offset, int count) = 0;
  virtual Ref<Threading::Tasks::Task> WriteAsync(Ref<cli::array<Byte>> buffer, int offset,
                                                 int count);
  virtual void Flush() {}

  // Closes the stream: Dispose(true), then SuppressFinalize.
  virtual void Close();
  void Dispose() final { Close(); }

 protected:
  virtual void Dispose(bool disposing) { (void)disposing; }

  // The host runtime's argument checks of Read and Write.
  static void vBufferArgumentsCheck(const Ref<cli::array<Byte>>& buffer, int offset, int count);
};

}  // namespace System::IO
