#include "CallbackStreamBuf.h"

#include <stdexcept>
#include <string>

#include "Failure.h"

namespace kal::native {

namespace {

void vCallbackCheck(int32_t result) {
  if (result != 0) {
    throw CallbackFailure();
  }
}

}  // namespace

CallbackStreamBuf::CallbackStreamBuf(const StreamCallbacks& callbacks) : m_callbacks(callbacks) {
  setp(m_output, m_output + kBlockSize - 1);
}

CallbackStreamBuf::int_type CallbackStreamBuf::underflow() {
  int32_t count = 0;
  vCallbackCheck(m_callbacks.m_read(m_callbacks.m_context, reinterpret_cast<uint8_t*>(m_input),
                                    kBlockSize, &count));
  if (count < 0 || count > kBlockSize) {
    throw std::out_of_range("the host stream's read gave a count of " + std::to_string(count) +
                            " for a block of " + std::to_string(kBlockSize) + " bytes");
  }
  if (count == 0) {
    setg(nullptr, nullptr, nullptr);
    return traits_type::eof();
  }
  setg(m_input, m_input, m_input + count);
  return traits_type::to_int_type(m_input[0]);
}

CallbackStreamBuf::int_type CallbackStreamBuf::overflow(int_type ch) {
  int32_t boWritable = 0;
  vCallbackCheck(m_callbacks.m_writable(m_callbacks.m_context, &boWritable));
  if (boWritable == 0) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    // With a full put area the put pointer is at the spare byte.
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  sync();
  return traits_type::not_eof(ch);
}

int CallbackStreamBuf::sync() {
  const auto count = static_cast<int32_t>(pptr() - pbase());
  // Emptied first: bytes of a flush that fails are not written again.
  setp(m_output, m_output + kBlockSize - 1);
  vCallbackCheck(
      m_callbacks.m_write(m_callbacks.m_context, reinterpret_cast<uint8_t*>(m_output), count));
  return 0;
}

}  // namespace kal::native
