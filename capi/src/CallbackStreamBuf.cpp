/*
 * Carries each block between the stream buffer and the host's callbacks. A nonzero callback result
 * becomes a CallbackFailure, which travels up through the reader or writer to statusGuard.
 */
#include "CallbackStreamBuf.h"

#include <stdexcept>

#include "Failure.h"

template class kal::bridge::stream::BlockStreamBuf<kal::native::CallbackTransfer>;

namespace kal::native {

namespace {

void vCallbackCheck(int32_t result) {
  if (result != 0) {
    throw CallbackFailure();
  }
}

}  // namespace

bool CallbackTransfer::boBlockRead(char* pInput, int& count, const char*& pBlock) {
  // Zero beforehand, so a callback that reports success without setting a count yields an empty
  // block.
  int32_t reported = 0;
  vCallbackCheck(m_callbacks.m_read(m_callbacks.m_context, reinterpret_cast<uint8_t*>(pInput),
                                    kal::bridge::stream::kHostBlockSize, &reported));
  // Passed on as reported; the buffer tests the range and calls vReadCountRefuse for a count such
  // as 1025.
  count = reported;
  pBlock = pInput;
  return true;
}

bool CallbackTransfer::boWritable() {
  int32_t boWritable = 0;
  vCallbackCheck(m_callbacks.m_writable(m_callbacks.m_context, &boWritable));
  return boWritable != 0;
}

void CallbackTransfer::vBlockWrite(const char* pBytes, int count) {
  vCallbackCheck(
      m_callbacks.m_write(m_callbacks.m_context, reinterpret_cast<const uint8_t*>(pBytes), count));
}

void CallbackTransfer::vReadCountRefuse(const std::string& sMessage) {
  throw std::out_of_range(sMessage);
}

}  // namespace kal::native
