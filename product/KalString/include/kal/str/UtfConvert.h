// KalString's conversion entry points between UTF-16 and UTF-8: what the string library's
// inline entry points (str/Utf.h), the C interface and the other product libraries call.
// The functions keep the namespace `details` they have always been declared in; the header
// is public all the same.
//
// Strict: ill-formed source text raises kal::str::UtfError and leaves the result string
// empty. Well-formed text is transcoded whole, U+0000 included; lengths come from the view,
// nothing looks for a terminating zero. The result is allocated at most once, sized from
// the source: exactly for short texts, to the longest possible result for longer ones, so
// its capacity may exceed its size. No shared state: any thread may call, each on its own
// result string.
#pragma once

#include <cstddef>
#include <cwchar>
#include <string>
#include <string_view>

#include "kal/str/UtfError.h"

namespace kal::str::details {

// Replaces the content of `sUtfOut` (empty, as the callers pass it) with `sUtfIn`
// transcoded into the encoding of TOut. Only the two specialisations below exist.
template <class TOut, class TIn>
void vUtfConvertImpl(std::basic_string<TOut>& sUtfOut, std::basic_string_view<TIn> sUtfIn);

// UTF-16 to UTF-8.
template <>
void vUtfConvertImpl<char, char16_t>(std::string& sUtfOut, std::u16string_view sUtfIn);

// UTF-8 to UTF-16.
template <>
void vUtfConvertImpl<char16_t, char>(std::u16string& sUtfOut, std::string_view sUtfIn);

// Where wchar_t holds UTF-16 code units (Windows): the same conversions for wide strings.
#if WCHAR_MAX == 0xFFFF
template <>
void vUtfConvertImpl<char, wchar_t>(std::string& sUtfOut, std::wstring_view sUtfIn);

template <>
void vUtfConvertImpl<wchar_t, char>(std::wstring& sUtfOut, std::string_view sUtfIn);
#endif

// Writes `sUtfIn` transcoded into the encoding of TOut to the caller's range [pOut, pOut +
// capacity) when the result fits, and returns the result's size either way; a result that does
// not fit writes nothing, so a caller can retry with a range of that size. Strict as
// vUtfConvertImpl, with the same UtfError, whether or not the result fits; after an error the
// range's content is unspecified. Only the two specialisations below exist.
template <class TOut, class TIn>
std::size_t utfConvertInto(std::basic_string_view<TIn> sUtfIn, TOut* pOut, std::size_t capacity);

template <>
std::size_t utfConvertInto<char, char16_t>(std::u16string_view sUtfIn, char* pOut,
                                           std::size_t capacity);

template <>
std::size_t utfConvertInto<char16_t, char>(std::string_view sUtfIn, char16_t* pOut,
                                           std::size_t capacity);

}  // namespace kal::str::details
