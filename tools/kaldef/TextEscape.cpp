/*
 * Escapes text for three kinds of output: quoted strings for people, key path segments and JSON
 * strings. All three go through vRunsAppend, which decodes with utf8CharAt, copies unescaped runs
 * unchanged and hands the other characters to a replacer supplied by the caller. Everything is
 * appended to the caller's string, so nothing already in it is touched.
 */
#include "kaldef/TextEscape.h"

#include "kaldef/Utf8.h"

namespace kal::tools {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Holds for stray bytes, C0 and C1 controls, DEL, and the line and paragraph separators U+2028 and
// U+2029, which could break a line of output.
bool boDisturbing(const Utf8Char& c) {
  const char32_t cp = c.m_codePoint;
  return !c.m_boValid || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Highest digit first, padded with zeros; bits above `digits` digits are dropped. 0x1B with two
// digits shifts by 4, then 0, and gives "1B".
void vHexAppend(std::string& out, char32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xF];
  }
}

// Copies `text` to `out` in runs; each character for which `boEscaped` holds is replaced
// by what `vReplace` appends, given the character and its bytes.
template <class Escaped, class Replace>
void vRunsAppend(std::string& out, std::string_view text, Escaped boEscaped, Replace vReplace) {
  std::size_t runStart = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Char c = utf8CharAt(text, offset);
    if (boEscaped(c)) {
      out.append(text.substr(runStart, offset - runStart));
      vReplace(c, text.substr(offset, c.m_length));
      runStart = offset + c.m_length;
    }
    offset += c.m_length;
  }
  // The tail after the last escaped character, or the whole text if none was escaped.
  out.append(text.substr(runStart));
}

}  // namespace

void vEscapedAppend(std::string& out, std::string_view text) {
  const auto boSelfEscaped = [](const Utf8Char& c) {
    return c.m_boValid && (c.m_codePoint == '\\' || c.m_codePoint == '"');
  };
  vRunsAppend(
      out, text, [&](const Utf8Char& c) { return boSelfEscaped(c) || boDisturbing(c); },
      [&](const Utf8Char& c, std::string_view) {
        const char32_t cp = c.m_codePoint;
        out += '\\';
        if (boSelfEscaped(c)) {
          out += static_cast<char>(cp);
        } else if (c.m_boValid && cp == '\n') {
          out += 'n';
        } else if (c.m_boValid && cp == '\r') {
          out += 'r';
        } else if (c.m_boValid && cp == '\t') {
          out += 't';
        } else if (!c.m_boValid || cp <= 0x7F) {
          out += 'x';
          vHexAppend(out, cp, 2);
        } else {
          out += 'u';
          vHexAppend(out, cp, 4);
        }
      });
}

void vQuotedAppend(std::string& out, std::string_view text) {
  out += '"';
  vEscapedAppend(out, text);
  out += '"';
}

std::string sQuoted(std::string_view text) {
  std::string quoted;
  vQuotedAppend(quoted, text);
  return quoted;
}

void vKeySegmentAppend(std::string& out, std::string_view key) {
  // A lone '%' can only mean the empty key, because a '%' within a key becomes %25.
  if (key.empty()) {
    out += '%';
    return;
  }
  vRunsAppend(
      out, key,
      [](const Utf8Char& c) {
        return boDisturbing(c) || c.m_codePoint == '%' || c.m_codePoint == '/';
      },
      [&](const Utf8Char&, std::string_view bytes) {
        // Works on bytes, not code points: "a/b" gives a%2Fb, and U+0085 gives %C2%85.
        for (const char byte : bytes) {
          out += '%';
          vHexAppend(out, static_cast<unsigned char>(byte), 2);
        }
      });
}

void vJsonStringAppend(std::string& out, std::string_view text) {
  out += '"';
  vRunsAppend(
      out, text,
      [](const Utf8Char& c) {
        // Stray bytes have values from 0x80 up, so they are copied unchanged; the result is valid
        // UTF-8 only if `text` is.
        return c.m_codePoint < 0x20 || c.m_codePoint == '"' || c.m_codePoint == '\\';
      },
      [&](const Utf8Char& c, std::string_view) {
        out += '\\';
        switch (c.m_codePoint) {
          case '"':
          case '\\':
            out += static_cast<char>(c.m_codePoint);
            break;
          case '\b':
            out += 'b';
            break;
          case '\f':
            out += 'f';
            break;
          case '\n':
            out += 'n';
            break;
          case '\r':
            out += 'r';
            break;
          case '\t':
            out += 't';
            break;
          default:
            out += "u00";
            vHexAppend(out, c.m_codePoint, 2);
        }
      });
  out += '"';
}

}  // namespace kal::tools
