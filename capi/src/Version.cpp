#include <string_view>

#include "KalDefinitionNative.h"

// KAL_VERSION is the product's version, which the build reads from version.txt.
#ifndef KAL_VERSION
#error "KAL_VERSION is defined by the build (capi/CMakeLists.txt)"
#endif

extern "C" {

const char* kal_version(int32_t* length) {
  static constexpr std::string_view kVersion = KAL_VERSION;
  if (length != nullptr) {
    *length = static_cast<int32_t>(kVersion.size());
  }
  return kVersion.data();
}

}  // extern "C"
