// How the tool writes texts from a tree (and names from the command line) so that each
// stays on its own line and can be read back exactly.
//
// Disturbing characters are those of kal::str::boDisturbing (the C0 controls, DEL, the
// C1 controls, U+2028 and U+2029, and every byte that is not part of valid UTF-8).
// Everything else is written as it is.
#pragma once

#include <string>
#include <string_view>

namespace kal::tools {

// Appends `text` with C-style escapes: \\ and \" for themselves; \n, \r, \t; \xHH for
// one byte (another C0 control, DEL, or a byte that is not UTF-8); \uXXXX for one
// character (a C1 control, U+2028, U+2029).
void vEscapedAppend(std::string& out, std::string_view text);

// Appends the escaped text between double quotes.
void vQuotedAppend(std::string& out, std::string_view text);

// The escaped text between double quotes, for messages.
std::string sQuoted(std::string_view text);

// Appends `key` as one segment of a key path: '%', '/' and the bytes of disturbing
// characters as %XX, one per byte; an empty key as a lone '%' (a literal '%' is always
// %25, so the two cannot be confused).
void vKeySegmentAppend(std::string& out, std::string_view key);

// Appends `text` as a JSON string literal. REQUIRES: kal::str::boUtf8Valid(text).
void vJsonStringAppend(std::string& out, std::string_view text);

}  // namespace kal::tools
