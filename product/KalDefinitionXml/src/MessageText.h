// Texts from a document as they appear in diagnostics: quoted, shown as
// kal::str::vMessageTextAppend shows a text, and cut short after 48 characters.
#pragma once

#include <string>
#include <string_view>

namespace kal::definition::xml::details {

std::string sQuoted(std::string_view text);

}  // namespace kal::definition::xml::details
