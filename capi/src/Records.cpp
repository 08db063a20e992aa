/*
 * Keeps one process-wide count of live records in a relaxed atomic, which orders no other memory
 * between threads.
 */
#include "Records.h"

#include <atomic>

namespace kal::native {

namespace {
std::atomic<int64_t> gRecordsLive{0};
}

void vRecordsCount(int delta) noexcept {
  gRecordsLive.fetch_add(delta, std::memory_order_relaxed);
}

}  // namespace kal::native

extern "C" {

int64_t kal_records_live_count(void) {
  return kal::native::gRecordsLive.load(std::memory_order_relaxed);
}

}  // extern "C"
