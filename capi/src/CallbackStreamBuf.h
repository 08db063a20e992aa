// A standard byte-stream buffer over a host stream reached through the C interface's
// callbacks, so that the document reader and writer can use a host stream.
//
// Why the areas are laid out as they are: the host moves every block through one array of
// 1024 bytes of its own, so a refill asks for 1024 bytes straight into the input area, and
// the put area is the first 1023 bytes of the output area: when it is full, overflow
// stores the character it was handed in the spare last byte and writes one whole block.
// A flush hands over what is pending (also nothing) and returns once the host has written
// it; destruction writes nothing. A callback's failure leaves the buffer as
// CallbackFailure, which the reader and writer pass on unchanged. One thread at a time.
#pragma once

#include <streambuf>

#include "KalDefinitionNative.h"

namespace kal::native {

struct StreamCallbacks {
  void* m_context = nullptr;
  kal_stream_read_fn m_read = nullptr;          // for loads
  kal_stream_writable_fn m_writable = nullptr;  // for saves
  kal_stream_write_fn m_write = nullptr;        // for saves
};

class CallbackStreamBuf : public std::streambuf {
 public:
  explicit CallbackStreamBuf(const StreamCallbacks& callbacks);
  CallbackStreamBuf(const CallbackStreamBuf&) = delete;
  CallbackStreamBuf& operator=(const CallbackStreamBuf&) = delete;

 protected:
  int_type underflow() override;
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  static constexpr int32_t kBlockSize = 1024;

  StreamCallbacks m_callbacks;
  char m_input[kBlockSize];
  char m_output[kBlockSize];
};

}  // namespace kal::native
