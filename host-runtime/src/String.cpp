/*
 * Builds strings from UTF-16 units, compares and hashes them by their units, and turns units into
 * UTF-8 for diagnostics. Empty hands out one shared instance, while From allocates a new string on
 * each call.
 */
#include "System/String.h"

#include "System/Exceptions.h"
#include "kal/str/Utf16.h"
#include "kal/str/Utf8.h"

namespace System {

String::String(const char16_t* value, int startIndex, int length) {
  // The host checks the length first.
  if (length < 0) {
    throw ArgumentOutOfRangeException(From(u"length"), From(u"Length cannot be less than zero."));
  }
  if (startIndex < 0) {
    throw ArgumentOutOfRangeException(From(u"startIndex"),
                                      From(u"StartIndex cannot be less than zero."));
  }
  // A zero length leaves the string empty without looking at the pointer, so null is accepted
  // then.
  if (length > 0) {
    if (value == nullptr) {
      throw ArgumentOutOfRangeException(
          From(u"ptr"), From(u"Pointer startIndex and length do not refer to a valid string."));
    }
    m_units.assign(value + startIndex, static_cast<std::size_t>(length));
  }
}

Ref<String> String::From(std::u16string_view units) {
  return Ref<String>(new String(units));
}

Ref<String> String::Empty() {
  static const Ref<String> empty = From(std::u16string_view());
  return empty;
}

bool String::Equals(const Ref<String>& a, const Ref<String>& b) noexcept {
  if (a == nullptr || b == nullptr) {
    // With at least one side null, the pointers are equal only when both are.
    return a.get() == b.get();
  }
  return a->Equals(*b);
}

int String::GetHashCode() const noexcept {
  // The narrowing to int may give a negative value, and std::hash promises equal results only
  // within one run of the program.
  return static_cast<int>(std::hash<std::u16string_view>{}(m_units));
}

// With the product's header-only UTF-16 and UTF-8 pieces: the stand-in for the platform
// links no product library.
std::string DiagnosticUtf8(std::u16string_view units) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(units.size());
  const char16_t* const pEnd = units.data() + units.size();
  for (const char16_t* p = units.data(); p != pEnd;) {
    const kal::str::Utf16Char c = kal::str::utf16CharDecode(p, pEnd);
    // An ill-formed unit, such as a lone surrogate, becomes U+FFFD, so the output stays valid
    // UTF-8.
    kal::str::vUtf8Append(out, c.m_boValid ? c.m_codePoint : kReplacement);
    p += c.m_length;
  }
  return out;
}

}  // namespace System
