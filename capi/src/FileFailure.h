// A failed file operation as the C interface reports it: the status for the kind of the
// system's error and a message with the file's name and the system's text.
#pragma once

#include <string_view>

#include "KalDefinitionNative.h"

namespace kal::native {

// Keeps the thread's failure for the system's last error (errno, or on Windows the last
// error) on the file `sPath`, and returns its KAL_STATUS_FILE_ status. Call it right after
// the operation that failed.
kal_status fileFail(std::string_view sPath);

}  // namespace kal::native
