// Strict UTF-8 decoding for the tool's output: shortest forms only, no surrogates,
// nothing above U+10FFFF. Texts in a tree are bytes; the tool decides per character
// whether it can show it as it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace kal::tools {

// One character of a text, or one byte that does not start a valid UTF-8 sequence.
struct Utf8Char {
  char32_t m_codePoint = 0;  // the character; the byte's value when m_boValid is false
  std::size_t m_length = 1;  // bytes taken from the text
  bool m_boValid = false;
};

// Decodes the character that starts at `offset`. REQUIRES: offset < text.size().
Utf8Char utf8CharAt(std::string_view text, std::size_t offset);

// True when every byte of `text` belongs to a valid UTF-8 sequence.
bool boUtf8Valid(std::string_view text);

}  // namespace kal::tools
