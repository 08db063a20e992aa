// The library's export macro, KAL_BRIDGE_EXPORT, under the bridge's spelling. It lives
// with the records, where the native export reaches it too.
#pragma once

#include "definition/Export.h"
