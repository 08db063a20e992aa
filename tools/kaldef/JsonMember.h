// One text member of the tool's JSON output: "NAME": "TEXT" when the text is valid UTF-8,
// otherwise "NAME-base64": "BASE64" with the standard base64 of its bytes, so that every
// text comes out exact.
#pragma once

#include <string>
#include <string_view>

namespace kal::tools {

// Appends the member and a following ", ".
void vJsonMemberAppend(std::string& out, std::string_view sName, std::string_view text);

}  // namespace kal::tools
