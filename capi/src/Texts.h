// Texts at the C interface: host texts in (UTF-16 as pointer and length, null allowed as a
// negative length), and results out into a buffer the caller sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KalDefinitionNative.h"
#include "kal/str/UtfConvert.h"

namespace kal::native {

// The host text as a view. Throws NullTextError for a null text (negative length).
std::u16string_view hostText(const uint16_t* pText, int32_t length);

// A UTF-8 text given by the host (a file name) as a view; null as above.
std::string_view utf8Text(const char* pText, int32_t length);

// The host text converted to UTF-8 by the product's converter.
std::string utf8From(const uint16_t* pText, int32_t length);

// `units` as a host length. Throws TextTooLongError above INT32_MAX.
int32_t hostLength(std::size_t units);

// UTF-8 `sUtf8` converted to UTF-16 by the product's converter straight into `buffer` when
// the result fits `capacity` units, and *length set to the result's size: KAL_STATUS_OK, or
// KAL_STATUS_BUFFER_TOO_SMALL with nothing written. Ill-formed text throws UtfError, fits or
// not; a result longer than INT32_MAX units throws TextTooLongError.
kal_status utf16CopyOut(std::string_view sUtf8, uint16_t* buffer, int32_t capacity,
                        int32_t* length);

// Replaces `sStored` with the host text converted to UTF-8, straight into its storage: in
// place when the text is checked well-formed and its UTF-8 form fits the string's capacity,
// otherwise into a new string that takes the old one's place. On any
// failure (a null or ill-formed text, no memory) `sStored` keeps its old text.
void vHostTextStore(std::string& sStored, const uint16_t* pText, int32_t length);

}  // namespace kal::native
