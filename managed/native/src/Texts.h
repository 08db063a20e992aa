// Texts at the C interface: host texts in (UTF-16 as pointer and length, null allowed as a
// negative length), and results out into a buffer the caller sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KalDefinitionNative.h"

namespace kal::native {

// The host text as a view. Throws NullTextError for a null text (negative length).
std::u16string_view hostText(const uint16_t* pText, int32_t length);

// A UTF-8 text given by the host (a file name) as a view; null as above.
std::string_view utf8Text(const char* pText, int32_t length);

// The host text converted to UTF-8 by the product's converter.
std::string utf8From(const uint16_t* pText, int32_t length);

// `units` as a host length. Throws TextTooLongError above INT32_MAX.
int32_t hostLength(std::size_t units);

// Copies `text` to `buffer` when it fits `capacity` units and sets *length to its size:
// KAL_STATUS_OK, or KAL_STATUS_BUFFER_TOO_SMALL with nothing copied. Throws
// TextTooLongError for a text longer than INT32_MAX units.
template <class TChar, class TOut>
kal_status textCopyOut(std::basic_string_view<TChar> text, TOut* buffer, int32_t capacity,
                       int32_t* length);

// The result of UTF-8 `sUtf8` converted to UTF-16 by the product's converter, copied out.
kal_status utf16CopyOut(std::string_view sUtf8, uint16_t* buffer, int32_t capacity,
                        int32_t* length);

}  // namespace kal::native
