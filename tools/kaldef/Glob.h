// Shell glob patterns, as find --name matches them against names: '*' any run of
// characters, '?' one character, "[...]" one of a set ("[a-z]" a range, "[!...]" or
// "[^...]" any other), '\' makes the next character literal. Characters are UTF-8
// characters; a byte that is not part of valid UTF-8 is a character of its own, in the
// pattern and in the text. Nothing is special about '/' or a leading '.'.
#pragma once

#include <string_view>

namespace kal::tools {

bool boGlobMatch(std::string_view pattern, std::string_view text);

}  // namespace kal::tools
