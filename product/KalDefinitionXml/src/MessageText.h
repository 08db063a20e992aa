// The pieces of diagnostics: texts from a document as they appear there (quoted, shown as
// kal::str::vMessageTextAppend shows a text, and cut short after 48 characters), and
// counts with their units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kal::definition::xml::details {

std::string sQuoted(std::string_view text);

// `count` and the unit, singular for one ("1 byte", "2 bytes").
std::string sCounted(std::size_t count, std::string_view sUnit);

}  // namespace kal::definition::xml::details
