// Host file names for the hardening tests.
#pragma once

#include <string>

#include "System/String.h"

namespace kal::test {

// The host string naming the file at `sPath` (ASCII, as temporary paths are).
inline System::Ref<System::String> hostPath(const std::string& sPath) {
  return System::String::From(std::u16string(sPath.begin(), sPath.end()));
}

}  // namespace kal::test
