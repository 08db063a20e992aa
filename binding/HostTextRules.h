// The rules for host texts that both faces of the library apply: the C++ bridge to host
// strings (bridge/StringConvert.h) and the C interface to the texts its host passes in and
// takes out. A null host text is refused before anything is converted; a text whose UTF-16
// form is longer than a host string can hold is refused once its length is known. Each face
// raises its own kind of failure with these words, so that a host reads the same text
// whichever face it calls. Standard library only.
#pragma once

#include <cstddef>
#include <string_view>

namespace kal::bridge {

// What a null host text is refused with.
inline constexpr std::string_view kNullTextMessage =
    "NULLPTR is not supported for this conversion.";

// What a text too long for a host string is refused with.
inline constexpr std::string_view kTextTooLongMessage = "Size of string exceeds INT_MAX.";

// The most UTF-16 code units a host string holds: its length is a 32-bit signed integer.
inline constexpr std::size_t kHostTextUnitsMost = 2147483647;

// Whether a text of `units` UTF-16 code units fits a host string.
constexpr bool boHostTextFits(std::size_t units) noexcept {
  return units <= kHostTextUnitsMost;
}

}  // namespace kal::bridge
