/*
 * Keeps one failure per thread, so the host must ask on the thread whose call failed. A successful
 * call does not clear it; the next failure overwrites it.
 */
#include "Failure.h"

#include <string>

namespace kal::native {

namespace {

struct LastFailure {
  std::string m_sMessage;
  std::int64_t m_index = -1;
};

thread_local LastFailure tLastFailure;

}  // namespace

kal_status statusFail(kal_status status, std::string_view sMessage, std::int64_t index) noexcept {
  // Set before the text, whose allocation can fail.
  tLastFailure.m_index = index;
  try {
    tLastFailure.m_sMessage.assign(sMessage);
  } catch (...) {
    tLastFailure.m_sMessage.clear();
  }
  return status;
}

}  // namespace kal::native

extern "C" {

const char* kal_last_error_message(int32_t* length) {
  const std::string& sMessage = kal::native::tLastFailure.m_sMessage;
  if (length != nullptr) {
    *length = static_cast<int32_t>(sMessage.size());
  }
  // Valid until this thread's next failure.
  return sMessage.data();
}

int64_t kal_last_error_index(void) {
  return kal::native::tLastFailure.m_index;
}

}  // extern "C"
