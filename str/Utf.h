// The string library's entry points: UTF-16 to UTF-8 and back, over KalString's converter.
//
// Inline, so they are compiled into each caller. They keep no state; any thread may call
// them. Ill-formed source text raises kal::str::UtfError and no result is returned.
#pragma once

#include <concepts>
#include <cwchar>
#include <string>
#include <string_view>

#include "kal/str/UtfConvert.h"
#include "kal/str/UtfError.h"

namespace kal::str {
namespace details {

// `sUtfIn` transcoded into the encoding of TOut. The converter is called for every text,
// empty ones included, and builds the result in the caller's string.
template <class TOut, class TIn>
inline std::basic_string<TOut> utfConvert(std::basic_string_view<TIn> sUtfIn) {
  std::basic_string<TOut> sUtfOut;
  vUtfConvertImpl<TOut, TIn>(sUtfOut, sUtfIn);
  return sUtfOut;
}

}  // namespace details

inline std::string to_utf8(std::u16string_view sUtf16) {
  return details::utfConvert<char, char16_t>(sUtf16);
}

inline std::u16string to_utfWide(std::string_view sUtf8) {
  return details::utfConvert<char16_t, char>(sUtf8);
}

// Where wchar_t holds UTF-16 code units (Windows), the same conversions take and give the
// platform's wide strings too. to_utfWide differs from the form above in its result only,
// so it is named with its character type: to_utfWide<wchar_t>(sUtf8).
#if WCHAR_MAX == 0xFFFF
inline std::string to_utf8(std::wstring_view sUtf16) {
  return details::utfConvert<char, wchar_t>(sUtf16);
}

template <class TWide>
requires std::same_as<TWide, wchar_t>
inline std::wstring to_utfWide(std::string_view sUtf8) {
  return details::utfConvert<wchar_t, char>(sUtf8);
}
#endif

}  // namespace kal::str
