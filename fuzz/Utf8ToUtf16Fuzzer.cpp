// The converter from UTF-8 to UTF-16 on any bytes, against a plain decoder of the Unicode
// standard's well-formed sequences: well-formed text converts as the decoder says and
// converts back to the very same bytes; ill-formed text raises UtfError, naming the
// offset where the first ill-formed sequence starts, and never returns.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "FuzzCheck.h"
#include "str/Utf.h"

namespace {

// The UTF-16 form of `input`, or the offset of its first ill-formed sequence.
struct Decoded {
  std::optional<std::u16string> text;
  std::size_t errorOffset = 0;
};

// A lead byte's sequence: its length, the smallest value it may carry, and its value bits.
struct Sequence {
  std::size_t length;
  char32_t minimum;
  char32_t value;
};

std::optional<Sequence> sequenceOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return Sequence{2, 0x80, lead & 0x1Fu};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return Sequence{3, 0x800, lead & 0x0Fu};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return Sequence{4, 0x10000, lead & 0x07u};
  }
  return std::nullopt;
}

Decoded referenceDecode(std::string_view input) {
  std::u16string sText;
  std::size_t offset = 0;
  while (offset < input.size()) {
    const auto lead = static_cast<unsigned char>(input[offset]);
    if (lead < 0x80) {
      sText += static_cast<char16_t>(lead);
      ++offset;
      continue;
    }
    std::optional<Sequence> sequence = sequenceOf(lead);
    if (!sequence || input.size() - offset < sequence->length) {
      return {std::nullopt, offset};
    }
    char32_t value = sequence->value;
    for (std::size_t index = 1; index < sequence->length; ++index) {
      const auto trail = static_cast<unsigned char>(input[offset + index]);
      if ((trail & 0xC0) != 0x80) {
        return {std::nullopt, offset};
      }
      value = (value << 6) | (trail & 0x3F);
    }
    if (value < sequence->minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return {std::nullopt, offset};
    }
    if (value >= 0x10000) {
      sText += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      sText += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      sText += static_cast<char16_t>(value);
    }
    offset += sequence->length;
  }
  return {std::move(sText), 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Decoded expected = referenceDecode(input);
  std::optional<std::u16string> converted;
  try {
    converted = kal::str::to_utfWide(input);
  } catch (const kal::str::UtfError& error) {
    KAL_FUZZ_CHECK(!expected.text);
    KAL_FUZZ_CHECK(error.indexGet() == expected.errorOffset);
    return 0;
  }
  KAL_FUZZ_CHECK(expected.text);
  KAL_FUZZ_CHECK(*converted == *expected.text);
  KAL_FUZZ_CHECK(kal::str::to_utf8(*converted) == input);
  return 0;
}
