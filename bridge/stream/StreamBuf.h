// StreamBuf: a standard byte-stream buffer over a host stream, so that std::istream and
// std::ostream can read from and write to a System::IO::Stream.
//
// Why the areas are laid out as they are: every transfer goes through one host array of
// 1024 bytes, created once with the buffer, so that no refill, overflow or flush allocates.
// The get area covers the block of the last refill from the start of the input area. The
// put area is only the first 1023 bytes of the output area: when it is full, overflow
// stores the character it was handed in the spare last byte and writes one whole block of
// 1024. Bytes pass unchanged; the buffer converts nothing.
//
// The buffer holds the host stream and the transfer array reachable through strong
// handles until it is destroyed; it never closes the stream and never calls its Flush.
// Pending bytes reach the stream only through a flush (pubsync, std::ostream::flush):
// destruction writes nothing. A flush waits for its write to complete, so no transfer is
// in flight when any operation returns. Failures of the host stream pass through
// unchanged; a Read returning a count outside 0 to 1024 breaks the stream's contract and
// makes the refill throw System::InvalidOperationException naming the count. One thread
// at a time.
#pragma once

#include <streambuf>

#include "System/IO/Stream.h"
#include "System/Object.h"

namespace kal::bridge::stream {

class StreamBuf : public std::basic_streambuf<char> {
 public:
  // Does not test `stream`: a null stream fails on first use with NullReferenceException.
  explicit StreamBuf(System::Ref<System::IO::Stream> stream);
  StreamBuf(const StreamBuf&) = delete;
  StreamBuf& operator=(const StreamBuf&) = delete;
  ~StreamBuf() override;

 protected:
  int_type overflow(int_type ch) override;
  int_type underflow() override;
  int sync() override;

 private:
  static constexpr int kBlockSize = 1024;

  System::IntPtr m_stream;    // GCHandle on the host stream
  System::IntPtr m_transfer;  // GCHandle on the transfer array
  char m_input[kBlockSize];
  char m_output[kBlockSize];
};

}  // namespace kal::bridge::stream
