// StreamBuf: a standard byte-stream buffer over a host stream, so that std::istream and
// std::ostream can read from and write to a System::IO::Stream.
//
// The areas and the block logic are BlockStreamBuf's (bridge/stream/BlockStreamBuf.h): every
// Read asks for 1024 bytes, a full put area of 1023 bytes and the spare byte is written as one
// block of 1024, and a flush writes what is pending, also nothing. HostStreamTransfer moves
// the blocks: through one host array of 1024 bytes, created once with the buffer, with
// Stream.Read and with Stream.WriteAsync waited for.
//
// The buffer holds the host stream and the transfer array reachable through strong handles
// until it is destroyed; it never closes the stream and never calls its Flush. A flush waits
// for its write to complete, so no transfer is in flight when any operation returns.
// Failures of the host stream pass through unchanged; a Read returning a count outside 0 to
// 1024 breaks the stream's contract and makes the refill throw
// System::InvalidOperationException naming the count. One thread at a time.
#pragma once

#include <string>

#include "System/IO/Stream.h"
#include "System/Object.h"
#include "bridge/stream/BlockStreamBuf.h"

namespace kal::bridge::stream {

// The host side of StreamBuf: a System::IO::Stream and the one transfer array.
class HostStreamTransfer {
 public:
  using Source = System::Ref<System::IO::Stream>;

  // Does not test `stream`: a null stream fails on first use with NullReferenceException.
  explicit HostStreamTransfer(Source stream);
  HostStreamTransfer(const HostStreamTransfer&) = delete;
  HostStreamTransfer& operator=(const HostStreamTransfer&) = delete;
  ~HostStreamTransfer();

  bool boBlockRead(char* pInput, int& count, const char*& pBlock);
  bool boWritable();
  void vBlockWrite(const char* pBytes, int count);
  [[noreturn]] static void vReadCountRefuse(const std::string& sMessage);

 private:
  System::IntPtr m_stream;    // GCHandle on the host stream
  System::IntPtr m_transfer;  // GCHandle on the transfer array
};

extern template class BlockStreamBuf<HostStreamTransfer>;

using StreamBuf = BlockStreamBuf<HostStreamTransfer>;

}  // namespace kal::bridge::stream
