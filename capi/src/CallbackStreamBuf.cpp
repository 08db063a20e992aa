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

int CallbackTransfer::blockRead(char* pInput) {
  int32_t count = 0;
  vCallbackCheck(m_callbacks.m_read(m_callbacks.m_context, reinterpret_cast<uint8_t*>(pInput),
                                    kal::bridge::stream::kHostBlockSize, &count));
  return count;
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
