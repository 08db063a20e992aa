// A standard byte-stream buffer over a host stream reached through the C interface's
// callbacks, so that the document reader and writer can use a host stream.
//
// The areas and the block logic are BlockStreamBuf's (bridge/stream/BlockStreamBuf.h), as in
// the C++ bridge's StreamBuf: a refill asks for 1024 bytes, straight into the input area, a
// full put area of 1023 bytes and the spare byte is written as one block, a flush hands over
// what is pending (also nothing) and returns once the host has written it, and destruction
// writes nothing. A callback's failure leaves the buffer as CallbackFailure, and a refill
// count outside 0 to 1024 as std::out_of_range; the reader and writer pass both on
// unchanged. One thread at a time.
#pragma once

#include <string>

#include "KalDefinitionNative.h"
#include "bridge/stream/BlockStreamBuf.h"

namespace kal::native {

struct StreamCallbacks {
  void* m_context = nullptr;
  kal_stream_read_fn m_read = nullptr;          // for loads
  kal_stream_writable_fn m_writable = nullptr;  // for saves
  kal_stream_write_fn m_write = nullptr;        // for saves
};

// The host side of CallbackStreamBuf: the callbacks. The read callback places its block in
// the input area, and answers a stream that cannot be read with 0 bytes, so every refill asks
// it.
class CallbackTransfer {
 public:
  using Source = StreamCallbacks;

  explicit CallbackTransfer(const StreamCallbacks& callbacks) : m_callbacks(callbacks) {}

  bool boBlockRead(char* pInput, int& count, const char*& pBlock);
  bool boWritable();
  void vBlockWrite(const char* pBytes, int count);
  [[noreturn]] static void vReadCountRefuse(const std::string& sMessage);

 private:
  StreamCallbacks m_callbacks;
};

using CallbackStreamBuf = kal::bridge::stream::BlockStreamBuf<CallbackTransfer>;

}  // namespace kal::native

extern template class kal::bridge::stream::BlockStreamBuf<kal::native::CallbackTransfer>;
