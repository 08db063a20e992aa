#include "kaldef/Glob.h"

#include <cstddef>
#include <string_view>

#include "kal/str/Utf8.h"

namespace kal::tools {

namespace {

using str::Utf8Char;
using str::utf8CharAt;

bool boSame(const Utf8Char& a, const Utf8Char& b) {
  return a.m_codePoint == b.m_codePoint && a.m_boValid == b.m_boValid;
}

bool boIs(const Utf8Char& c, char ascii) {
  return c.m_boValid && c.m_codePoint == static_cast<char32_t>(ascii);
}

// Matches the bracket expression that starts at `open` against `c`. Returns the length
// of the expression, or 0 when it has no closing ']' (the '[' is then literal).
std::size_t bracketMatch(std::string_view pattern, std::size_t open, const Utf8Char& c,
                         bool& boMatched) {
  std::size_t at = open + 1;
  bool boNegated = false;
  if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) {
    boNegated = true;
    ++at;
  }
  boMatched = false;
  bool boFirst = true;
  while (at < pattern.size()) {
    Utf8Char low = utf8CharAt(pattern, at);
    if (boIs(low, ']') && !boFirst) {
      boMatched = boMatched != boNegated;
      return at + 1 - open;
    }
    boFirst = false;
    if (boIs(low, '\\') && at + 1 < pattern.size()) {
      at += low.m_length;
      low = utf8CharAt(pattern, at);
    }
    at += low.m_length;
    Utf8Char high = low;
    if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
      high = utf8CharAt(pattern, at + 1);
      at += 1 + high.m_length;
    }
    const bool boInRange = low.m_boValid && high.m_boValid && c.m_boValid &&
                           c.m_codePoint >= low.m_codePoint && c.m_codePoint <= high.m_codePoint;
    if (boSame(low, c) || boInRange) {
      boMatched = true;
    }
  }
  return 0;
}

// Matches one pattern element at `at` against `c`; the element's length, or 0.
std::size_t elementMatch(std::string_view pattern, std::size_t at, const Utf8Char& c) {
  Utf8Char element = utf8CharAt(pattern, at);
  if (boIs(element, '?')) {
    return 1;
  }
  if (boIs(element, '[')) {
    bool boMatched = false;
    if (const std::size_t length = bracketMatch(pattern, at, c, boMatched); length > 0) {
      return boMatched ? length : 0;
    }
  }
  std::size_t escape = 0;
  if (boIs(element, '\\') && at + 1 < pattern.size()) {
    escape = 1;
    element = utf8CharAt(pattern, at + 1);
  }
  return boSame(element, c) ? escape + element.m_length : 0;
}

}  // namespace

bool boGlobMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  // Where to resume after the last '*': the pattern after it, and the text it has
  // taken so far. Retrying only the last star is enough for glob patterns.
  std::size_t starPattern = std::string_view::npos;
  std::size_t starText = 0;
  while (t < text.size()) {
    const Utf8Char c = utf8CharAt(text, t);
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starText = t;
      continue;
    }
    if (p < pattern.size()) {
      if (const std::size_t length = elementMatch(pattern, p, c); length > 0) {
        p += length;
        t += c.m_length;
        continue;
      }
    }
    if (starPattern == std::string_view::npos) {
      return false;
    }
    p = starPattern;
    starText += utf8CharAt(text, starText).m_length;
    t = starText;
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

}  // namespace kal::tools
