#include "Texts.h"

#include <stdexcept>
#include <utility>

#include "Failure.h"
#include "binding/HostTextRules.h"
#include "str/Utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kal::native {

namespace {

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

// The result of one conversion into the caller's buffer, with the retry protocol of
// the C interface: converted straight into `buffer` when it fits, nothing written otherwise.
template <class TOut, class TIn, class TBuffer>
kal_status textConvertOut(std::basic_string_view<TIn> text, TBuffer* buffer, int32_t capacity,
                          int32_t* length) {
  static_assert(sizeof(TOut) == sizeof(TBuffer));
  if (length == nullptr) {
    throw std::invalid_argument("no place for the text's length");
  }
  const std::size_t room =
      buffer != nullptr && capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
  const std::size_t size =
      kal::str::details::utfConvertInto<TOut, TIn>(text, reinterpret_cast<TOut*>(buffer), room);
  *length = hostLength(size);
  return size > room ? KAL_STATUS_BUFFER_TOO_SMALL : KAL_STATUS_OK;
}

constexpr bool boSurrogate(char16_t unit) {
  return (unit & 0xF800) == 0xD800;
}

// True when `sText` holds no surrogate unit: eight units a step where SSE2 is there.
bool boSurrogateFree(std::u16string_view sText) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i high5 = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogates = _mm_set1_epi16(static_cast<short>(0xD800));
  __m128i met = _mm_setzero_si128();
  for (; i + 8 <= sText.size(); i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sText.data() + i));
    met = _mm_or_si128(met, _mm_cmpeq_epi16(_mm_and_si128(units, high5), surrogates));
  }
  if (_mm_movemask_epi8(met) != 0) {
    return false;
  }
#endif
  for (; i < sText.size(); ++i) {
    if (boSurrogate(sText[i])) {
      return false;
    }
  }
  return true;
}

// True when every surrogate of `sText` is paired, so that it converts without an error.
bool boWellFormed(std::u16string_view sText) {
  if (boSurrogateFree(sText)) {
    return true;
  }
  for (std::size_t i = 0; i < sText.size(); ++i) {
    if (boSurrogate(sText[i])) {
      if (sText[i] >= 0xDC00 || i + 1 == sText.size() || (sText[i + 1] & 0xFC00) != 0xDC00) {
        return false;
      }
      ++i;
    }
  }
  return true;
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
  if (!kal::bridge::boHostTextFits(units)) {
    throw TextTooLongError();
  }
  return static_cast<int32_t>(units);
}

kal_status utf16CopyOut(std::string_view sUtf8, uint16_t* buffer, int32_t capacity,
                        int32_t* length) {
  return textConvertOut<char16_t>(sUtf8, buffer, capacity, length);
}

void vHostTextStore(std::string& sStored, const uint16_t* pText, int32_t length) {
  const std::u16string_view sText = hostText(pText, length);
  // Its UTF-8 form has at least as many bytes as the text has units.
  if (sText.size() <= sStored.capacity() && boWellFormed(sText)) {
    const std::size_t oldSize = sStored.size();
    sStored.resize(sStored.capacity());  // within the capacity: no allocation
    std::size_t size = 0;
    try {
      size =
          kal::str::details::utfConvertInto<char, char16_t>(sText, sStored.data(), sStored.size());
    } catch (...) {
      sStored.resize(oldSize);  // a text too long for the room is checked in a copy of its own
      throw;
    }
    if (size <= sStored.size()) {
      sStored.resize(size);
      return;
    }
    sStored.resize(oldSize);  // nothing was written
  }
  std::string sConverted;
  kal::str::details::vUtfConvertImpl(sConverted, sText);
  sStored = std::move(sConverted);
}

}  // namespace kal::native

extern "C" {

kal_status kal_utf16_to_utf8(const uint16_t* text, int32_t textLength, char* buffer,
                             int32_t capacity, int32_t* length) {
  return kal::native::statusGuard([&] {
    return kal::native::textConvertOut<char>(kal::native::hostText(text, textLength), buffer,
                                             capacity, length);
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
