/*
 * Builds members by appending to the caller's string; a member's name goes out unescaped, and its
 * closing quote waits for the UTF-8 test because the base64 form first lengthens the name.
 */
#include "kaldef/JsonMember.h"

#include "kal/definition/xml/Base64.h"
#include "kal/str/Utf8.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

void vJsonFormatAppend(std::string& out) {
  out += "\"format\": " + std::to_string(kJsonFormat) + ", ";
}

void vJsonMemberAppend(std::string& out, std::string_view sName, std::string_view text) {
  out += '"';
  out += sName;
  if (str::boUtf8Valid(text)) {
    out += "\": ";
    vJsonStringAppend(out, text);
  } else {
    out += "-base64\": \"";
    definition::xml::vBase64Append(out, text);
    out += '"';
  }
  out += ", ";
}

}  // namespace kal::tools
