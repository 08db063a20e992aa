// Standard base64 (RFC 4648, with padding, no line breaks): how a document carries texts
// that are not XML characters, and how tools show texts that are not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kal::definition::xml {

void vBase64Append(std::string& out, std::string_view bytes);

// Decodes `encoded` into `out`; false when it is not canonical base64 (a character
// outside the alphabet, wrong padding, or unused bits that are not zero).
bool boBase64Decode(std::string_view encoded, std::string& out);

}  // namespace kal::definition::xml
