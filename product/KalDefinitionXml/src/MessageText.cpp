/*
 * Builds the quoted excerpts and the counts with units that diagnostics are put together from.
 */
#include "MessageText.h"

#include "kal/str/TextEscape.h"
#include "kal/str/Utf8.h"

namespace kal::definition::xml::details {

std::string sQuoted(std::string_view text) {
  constexpr std::size_t kShown = 48;  // characters
  std::size_t shownBytes = 0;
  for (std::size_t shown = 0; shownBytes < text.size() && shown < kShown; ++shown) {
    // Steps by whole characters, so the cut does not fall inside a multi-byte one.
    shownBytes += str::utf8CharAt(text, shownBytes).m_length;
  }
  std::string sQuoted = "'";
  str::vMessageTextAppend(sQuoted, text.substr(0, shownBytes));
  // A text of 48 characters is shown whole; one of 49 loses its last and gets the dots after the
  // quote.
  sQuoted += shownBytes == text.size() ? "'" : "'...";
  return sQuoted;
}

std::string sCounted(std::size_t count, std::string_view sUnit) {
  std::string sText = std::to_string(count) + " ";
  sText += sUnit;
  if (count != 1) {
    sText += 's';
  }
  return sText;
}

}  // namespace kal::definition::xml::details
