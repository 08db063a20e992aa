/*
 * Splits a line in one pass over its bytes, with an optional string as the word in progress: unset
 * means between words, set but empty means a word such as '' has begun. Quotes and backslashes add
 * to that word, and an unquoted blank or the line's end closes it.
 */
#include "kaldef/ScriptWords.h"

#include <optional>

namespace kal::tools {

namespace {

bool boBlank(char c) {
  return c == ' ' || c == '\t';
}

// `at` counts from 0, so index 4 is reported as column 5.
bool boFailed(std::string& sError, std::string_view sReason, std::size_t at) {
  sError = std::string(sReason) + " (column " + std::to_string(at + 1) + ")";
  return false;
}

}  // namespace

bool boScriptWordsSplit(std::string_view line, std::vector<std::string>& words,
                        std::string& sError) {
  words.clear();
  std::optional<std::string> word;  // the word being read, once one has begun
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (boBlank(c)) {
      if (word) {
        words.push_back(std::move(*word));
        word.reset();
      }
      continue;
    }
    // In `add #1` a word is already stored, so "#1" is an ordinary word.
    if (c == '#' && !word && words.empty()) {
      return true;
    }
    // Begins the word before any quote is examined, so a'b c'd becomes the single word "ab cd".
    std::string& text = word ? *word : word.emplace();
    if (c == '\\') {
      if (++i == line.size()) {
        return boFailed(sError, "a backslash at the end of the line", i - 1);
      }
      text += line[i];
    } else if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) {
        return boFailed(sError, "a ' without its closing '", i);
      }
      text += line.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      const std::size_t open = i;
      for (++i;; ++i) {
        if (i == line.size()) {
          return boFailed(sError, "a \" without its closing \"", open);
        }
        if (line[i] == '"') {
          break;
        }
        // Before any other character the backslash stays, so "\n" in quotes gives two characters.
        if (line[i] == '\\' && i + 1 < line.size() &&
            std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos) {
          ++i;
        }
        text += line[i];
      }
    } else {
      text += c;
    }
  }
  if (word) {
    words.push_back(std::move(*word));
  }
  return true;
}

}  // namespace kal::tools
