// Standard base64 (RFC 4648, with padding, no line breaks) for the texts a document
// cannot carry as XML characters.
#pragma once

#include <string>
#include <string_view>

namespace kal::definition::xml::details {

void vBase64Append(std::string& out, std::string_view bytes);

// Decodes `encoded` into `out`; false when it is not canonical base64 (a character
// outside the alphabet, wrong padding, or unused bits that are not zero).
bool boBase64Decode(std::string_view encoded, std::string& out);

}  // namespace kal::definition::xml::details
