/*
 * Holds one process-wide conversion path, which starts as the widest the processor supports and
 * which a setter can replace after checking it.
 */
#include "ConversionPath.h"

#include <atomic>
#include <stdexcept>

namespace kal::str::details {
namespace {

ConversionPath widestSupported() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  // The AVX2 path also counts bits and extracts them (POPCNT, BMI2).
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("popcnt")) {
    return ConversionPath::kAvx2;
  }
  return ConversionPath::kSse2;
#else
  return ConversionPath::kPortable;
#endif
}

std::atomic<ConversionPath>& currentPath() {
  // Initialised on the first call, so conversions run by other static initialisers find it ready.
  static std::atomic<ConversionPath> path{widestSupported()};
  return path;
}

}  // namespace

ConversionPath conversionPathGet() {
  // Relaxed order is enough, as the value publishes no other data.
  return currentPath().load(std::memory_order_relaxed);
}

bool boConversionPathSupported(ConversionPath path) {
  // Relies on the enumerators going from narrowest to widest: with kSse2 the widest, kPortable
  // passes and kAvx2 fails.
  return path <= widestSupported();
}

void vConversionPathSet(ConversionPath path) {
  if (!boConversionPathSupported(path)) {
    throw std::invalid_argument("conversion path not supported by this processor");
  }
  currentPath().store(path, std::memory_order_relaxed);
}

}  // namespace kal::str::details
