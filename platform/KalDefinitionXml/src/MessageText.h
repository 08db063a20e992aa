// Texts from a document as they appear in diagnostics: printable characters as they are,
// anything else as \xHH, cut short when long, so a message is always readable UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kal::definition::xml::details {

std::string sQuoted(std::string_view text);

}  // namespace kal::definition::xml::details
