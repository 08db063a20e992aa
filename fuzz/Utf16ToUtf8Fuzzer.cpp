// The converter from UTF-16 to UTF-8 on any code units (the input's bytes in pairs, low
// byte first), against a plain encoder of the Unicode standard: well-formed text converts
// as the encoder says and converts back to the very same units; text with an unpaired
// surrogate raises UtfError, naming that surrogate's index, and never returns.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "FuzzCheck.h"
#include "str/Utf.h"

namespace {

// The UTF-8 form of `units`, or the index of its first unpaired surrogate.
struct Encoded {
  std::optional<std::string> text;
  std::size_t errorIndex = 0;
};

void vCodePointAppend(std::string& sText, char32_t value) {
  if (value < 0x80) {
    sText += static_cast<char>(value);
  } else if (value < 0x800) {
    sText += static_cast<char>(0xC0 | (value >> 6));
    sText += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    sText += static_cast<char>(0xE0 | (value >> 12));
    sText += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    sText += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    sText += static_cast<char>(0xF0 | (value >> 18));
    sText += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    sText += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    sText += static_cast<char>(0x80 | (value & 0x3F));
  }
}

Encoded referenceEncode(const std::u16string& units) {
  std::string sText;
  for (std::size_t index = 0; index < units.size(); ++index) {
    const char16_t unit = units[index];
    if (unit < 0xD800 || unit > 0xDFFF) {
      vCodePointAppend(sText, unit);
    } else if (unit <= 0xDBFF && index + 1 < units.size() && units[index + 1] >= 0xDC00 &&
               units[index + 1] <= 0xDFFF) {
      vCodePointAppend(sText, 0x10000 + ((unit - 0xD800) << 10) + (units[index + 1] - 0xDC00));
      ++index;
    } else {
      return {std::nullopt, index};
    }
  }
  return {std::move(sText), 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  for (std::size_t index = 0; index < units.size(); ++index) {
    units[index] = static_cast<char16_t>(data[2 * index] | (data[2 * index + 1] << 8));
  }
  const Encoded expected = referenceEncode(units);
  std::optional<std::string> converted;
  try {
    converted = kal::str::to_utf8(units);
  } catch (const kal::str::UtfError& error) {
    KAL_FUZZ_CHECK(!expected.text);
    KAL_FUZZ_CHECK(error.indexGet() == expected.errorIndex);
    return 0;
  }
  KAL_FUZZ_CHECK(expected.text);
  KAL_FUZZ_CHECK(*converted == *expected.text);
  KAL_FUZZ_CHECK(kal::str::to_utfWide(*converted) == units);
  return 0;
}
