// The plain attribute escaper: one character at a time, as the document format says. The
// tests and the benchmarks hold the writer's fast escaper against it, and the benchmarks
// make their documents with it.
#pragma once

#include <string>
#include <string_view>

namespace kal::test {

// Appends `text` as the value of an attribute: '&', '<', '>' and '"' as their references,
// TAB, LF and CR as character references, every other byte as it is. (A text with another
// control character is written as base64 instead, which is the caller's choice.)
void vAttributeEscapedAppend(std::string& out, std::string_view text);

}  // namespace kal::test
