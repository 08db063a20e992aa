/*
 * Carries texts across the C interface in both directions. Incoming pointer and length pairs
 * become views that do not own their units, conversions go through std::string or std::u16string,
 * and textCopyOut writes the result into the caller's buffer. The helpers signal bad input by
 * throwing, so the two C functions run them inside statusGuard.
 */
#include "Texts.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "Failure.h"
#include "str/Utf.h"

namespace kal::native {

namespace {

// Length decides first: a negative one means null whatever the pointer is, and zero gives an empty
// view even for a null pointer. Only a positive length needs units, and these must outlive the
// view.
template <class TChar, class TIn>
std::basic_string_view<TChar> textView(const TIn* pText, int32_t length) {
  if (length < 0) {
    throw NullTextError();
  }
  if (pText == nullptr && length > 0) {
    throw std::invalid_argument("a text of positive length without its units");
  }
  if (length == 0) {
    return {};
  }
  return {reinterpret_cast<const TChar*>(pText), static_cast<std::size_t>(length)};
}

}  // namespace

std::u16string_view hostText(const uint16_t* pText, int32_t length) {
  return textView<char16_t>(pText, length);
}

std::string_view utf8Text(const char* pText, int32_t length) {
  return textView<char>(pText, length);
}

std::string utf8From(const uint16_t* pText, int32_t length) {
  return kal::str::to_utf8(hostText(pText, length));
}

int32_t hostLength(std::size_t units) {
  if (units > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw TextTooLongError();
  }
  return static_cast<int32_t>(units);
}

template <class TChar, class TOut>
kal_status textCopyOut(std::basic_string_view<TChar> text, TOut* buffer, int32_t capacity,
                       int32_t* length) {
  static_assert(sizeof(TChar) == sizeof(TOut));
  // Checked before the length is stored, so a text that is too long leaves *length untouched.
  const int32_t size = hostLength(text.size());
  if (length == nullptr) {
    throw std::invalid_argument("no place for the text's length");
  }
  *length = size;
  // The size is already stored, so a caller can pass capacity 0, read the size, and call again
  // with a large enough buffer. A text of 5 units with capacity 4 copies nothing.
  if (size > capacity) {
    return KAL_STATUS_BUFFER_TOO_SMALL;
  }
  // Keeps memcpy away from a null buffer, which is allowed for an empty text.
  if (size > 0) {
    std::memcpy(buffer, text.data(), text.size() * sizeof(TChar));
  }
  return KAL_STATUS_OK;
}

// The header only declares the template, so other source files can link just the pairs
// instantiated here. A new pair of unit types needs its own line.
template kal_status textCopyOut<char, char>(std::string_view, char*, int32_t, int32_t*);
template kal_status textCopyOut<char16_t, uint16_t>(std::u16string_view, uint16_t*, int32_t,
                                                    int32_t*);

kal_status utf16CopyOut(std::string_view sUtf8, uint16_t* buffer, int32_t capacity,
                        int32_t* length) {
  // A named local, because the view passed on points into it until the copy is done.
  const std::u16string sUtf16 = kal::str::to_utfWide(sUtf8);
  return textCopyOut(std::u16string_view(sUtf16), buffer, capacity, length);
}

}  // namespace kal::native

extern "C" {

kal_status kal_utf16_to_utf8(const uint16_t* text, int32_t textLength, char* buffer,
                             int32_t capacity, int32_t* length) {
  return kal::native::statusGuard([&] {
    const std::string sUtf8 = kal::native::utf8From(text, textLength);
    return kal::native::textCopyOut(std::string_view(sUtf8), buffer, capacity, length);
  });
}

kal_status kal_utf8_to_utf16(const char* text, int32_t textLength, uint16_t* buffer,
                             int32_t capacity, int32_t* length) {
  return kal::native::statusGuard([&] {
    return kal::native::utf16CopyOut(kal::native::utf8Text(text, textLength), buffer, capacity,
                                     length);
  });
}

}  // extern "C"
