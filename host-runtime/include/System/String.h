// System::String: an immutable sequence of UTF-16 code units with an explicit length.
//
// Code units pass unchanged both ways: no terminator is needed or added, and U+0000 is
// an ordinary unit. Equality and hashing are ordinal; `==` on two string references
// compares their values (null equals only null), as it does on `String^` in the host.
// Immutable, so any thread may read.
#pragma once

#include <string>
#include <string_view>

#include "System/Object.h"

namespace System {

class String final : public Object {
 public:
  // Copies `length` units from `value` starting at `startIndex`; the host runtime's
  // String(char*, int, int). A negative length, then a negative start, throws
  // ArgumentOutOfRangeException ("length", "startIndex"); so does a null `value` with a
  // positive length ("ptr"). A null `value` with length 0 gives an empty string.
  String(const char16_t* value, int startIndex, int length);

  // Convenience for host code: a string holding exactly `units`.
  static Ref<String> From(std::u16string_view units);
  // The one empty string instance, as String::Empty is in the host.
  static Ref<String> Empty();

  int get_Length() const noexcept { return static_cast<int>(m_units.size()); }
  // The code units in place, valid while the string lives (the stand-in never moves it).
  const char16_t* data() const noexcept { return m_units.data(); }
  std::u16string_view view() const noexcept { return m_units; }

  bool Equals(const String& other) const noexcept { return m_units == other.m_units; }
  static bool Equals(const Ref<String>& a, const Ref<String>& b) noexcept;
  int GetHashCode() const noexcept;

 private:
  explicit String(std::u16string_view units) : m_units(units) {}

  std::u16string m_units;
};

namespace literals {
// u"text"_hs makes a host string.
inline Ref<String> operator""_hs(const char16_t* units, std::size_t length) {
  return String::From(std::u16string_view(units, length));
}
}  // namespace literals

// Lenient UTF-8 form of a host string for diagnostics (what(), test output): an unpaired
// surrogate becomes U+FFFD. Not a conversion of the library's.
std::string DiagnosticUtf8(std::u16string_view units);

}  // namespace System
