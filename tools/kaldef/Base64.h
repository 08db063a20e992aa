// Standard base64 (RFC 4648, with padding), for texts that JSON cannot carry as strings.
#pragma once

#include <string>
#include <string_view>

namespace kal::tools {

void vBase64Append(std::string& out, std::string_view bytes);

}  // namespace kal::tools
