/*
 * Writes texts in three notations: C-style escapes for output lines, percent signs for key paths
 * and JSON string literals. Each has a test that picks the characters to escape and a writer for
 * their replacement, both handed to str::vEscapedRunsAppend. The writers share vHexAppend for
 * numeric escapes. The functions append to the caller's string, except sQuoted, which returns a
 * new one.
 */
#include "kaldef/LineEscape.h"

#include "kal/str/TextEscape.h"
#include "kal/str/Utf8.h"

namespace kal::tools {

namespace {

using str::boDisturbing;
using str::Utf8Char;

// Appends `value` as `digits` hexadecimal digits.
void vHexAppend(std::string& out, char32_t value, int digits) {
  // Goes from the highest byte down, two digits at a time, so `digits` must be even. For U+2028
  // and 4 digits the shifts are 8 and 0, giving 20 and 28.
  for (int shift = 8 * (digits / 2 - 1); shift >= 0; shift -= 8) {
    str::vHexByteAppend(out, static_cast<unsigned char>(value >> shift));
  }
}

}  // namespace

void vEscapedAppend(std::string& out, std::string_view text) {
  const auto boSelfEscaped = [](const Utf8Char& c) {
    // The backslash is escaped too, so that a backslash followed by an n becomes \\n and cannot be
    // read as the \n of a line break.
    return c.m_boValid && (c.m_codePoint == '\\' || c.m_codePoint == '"');
  };
  str::vEscapedRunsAppend(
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
  if (key.empty()) {
    out += '%';
    return;
  }
  str::vEscapedRunsAppend(
      out, key,
      [](const Utf8Char& c) {
        return boDisturbing(c) || c.m_codePoint == '%' || c.m_codePoint == '/';
      },
      [&](const Utf8Char&, std::string_view bytes) {
        // Works on the bytes rather than the code point, because boKeyPathParse turns one %XX into
        // one byte. A '%' becomes %25.
        for (const char byte : bytes) {
          out += '%';
          vHexAppend(out, static_cast<unsigned char>(byte), 2);
        }
      });
}

void vJsonStringAppend(std::string& out, std::string_view text) {
  out += '"';
  str::vEscapedRunsAppend(
      out, text,
      [](const Utf8Char& c) {
        // JSON demands no more than these, so DEL and the C1 controls stay as they are. The
        // reader's sStringRead refuses a raw byte below 0x20.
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
