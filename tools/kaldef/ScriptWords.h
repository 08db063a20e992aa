// The words of one line of an edit script, quoted as a POSIX shell quotes them: blanks
// (spaces, tabs) separate words; '...' keeps everything up to the next ' as it is;
// "..." does too, but for \" \\ \$ \` (the character after the backslash); outside quotes
// a backslash keeps the next character as it is. Quoted pieces and the text around them
// make one word ('' alone is the empty word). Nothing else is special: no variables, no
// globs, no operators; '#' starts a comment only as the line's first word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kal::tools {

// Splits `line` (without its line break) into `words`. False for a quote left open or a
// backslash at the end, with the reason and its column (from 1, in bytes) in `sError`.
bool boScriptWordsSplit(std::string_view line, std::vector<std::string>& words,
                        std::string& sError);

}  // namespace kal::tools
