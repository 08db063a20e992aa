/*
 * Appends text to a caller's string byte by byte, replacing markup characters and line whitespace
 * by references.
 */
#include "support/AttributeEscape.h"

namespace kal::test {

void vAttributeEscapedAppend(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // Written raw, these three would reach an XML reader as spaces after attribute-value
      // normalization.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace kal::test
