// One text member of the tool's JSON output: "NAME": "TEXT" when the text is valid UTF-8,
// otherwise "NAME-base64": "BASE64" with the standard base64 of its bytes, so that every
// text comes out exact.
#pragma once

#include <string>
#include <string_view>

#include "definition/Node.h"

namespace kal::tools {

// The version of every JSON output of the tool, the first member of each object at the
// top ("format": 1): kaldef.schema.json describes each output of this version. Members
// are only ever added within a version; a member removed, renamed or changed in meaning
// makes a new version.
inline constexpr int kJsonFormat = 1;

// Appends "format": kJsonFormat and a following ", ".
void vJsonFormatAppend(std::string& out);

// Appends the member and a following ", ".
void vJsonMemberAppend(std::string& out, std::string_view sName, std::string_view text);

// Appends "NAME": {MEMBERS}, the members of the texts of `item` that `boWanted` picks
// (id, name, description; each as vJsonMemberAppend writes it), and a following ", ".

template <class Wanted>
void vJsonItemAppend(std::string& out, std::string_view sName, const definition::Item& item,
                     Wanted boWanted) {
  out += '"';
  out += sName;
  out += "\": {";
  const std::size_t start = out.size();
  for (const auto& [sField, pText] :
       {std::pair{"id", &item.sIdGet()}, std::pair{"name", &item.sNameGet()},
        std::pair{"description", &item.sDescriptionGet()}}) {
    if (boWanted(std::string_view(sField))) {
      vJsonMemberAppend(out, sField, *pText);
    }
  }
  if (out.size() > start) {
    out.resize(out.size() - 2);  // the last member's ", "
  }
  out += "}, ";
}

}  // namespace kal::tools
