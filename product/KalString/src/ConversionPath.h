// Which instructions the converter works with. The widest the processor has is chosen once;
// the tests may pick another one the processor supports, to check every path on one machine.
#pragma once

namespace kal::str::details {

enum class ConversionPath {
  kPortable,  // 64-bit words, on any processor
  kSse2,      // 16-byte vectors, on every x86-64 processor
  kAvx2,      // 32-byte vectors and byte shuffles, where the processor has AVX2
};

// The path conversions take now.
ConversionPath conversionPathGet();

// Whether this processor can run `path`.
bool boConversionPathSupported(ConversionPath path);

// Makes later conversions take `path`, which must be supported. For tests only: a change
// while other threads convert is safe, but which path their calls take is not defined.
void vConversionPathSet(ConversionPath path);

}  // namespace kal::str::details
