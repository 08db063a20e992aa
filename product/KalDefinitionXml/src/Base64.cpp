/*
 * Converts bytes to padded Base64 text and back, three bytes to four characters at a time. The
 * encoder indexes one alphabet, and the decoder uses its inverse, built at compile time. Encoding
 * appends to its output; decoding replaces it and accepts only text the encoder would produce, so
 * line breaks or missing padding are refused.
 */
#include "kal/definition/xml/Base64.h"

#include <array>
#include <cstdint>

namespace kal::definition::xml {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> kValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kInvalid);
  for (std::uint8_t i = 0; i < 64; ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = i;
  }
  return values;
}();

}  // namespace

void vBase64Append(std::string& out, std::string_view bytes) {
  const auto byte = [&bytes](std::size_t i) {
    // Through unsigned char, as a negative char would sign-extend over the group's other bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    const char quad[] = {kAlphabet[group >> 18], kAlphabet[(group >> 12) & 63],
                         kAlphabet[(group >> 6) & 63], kAlphabet[group & 63]};
    out.append(quad, 4);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) {
    return;
  }
  // Missing bytes count as zero: the single byte 0x4D gives the group 0x4D0000, indices 19 and 16,
  // so "TQ==".
  const std::uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
  const char quad[] = {kAlphabet[group >> 18], kAlphabet[(group >> 12) & 63],
                       rest == 2 ? kAlphabet[(group >> 6) & 63] : '=', '='};
  out.append(quad, 4);
}

// On false, `out` may hold the groups decoded before the bad one. `encoded` must not view `out`,
// which is cleared first.
bool boBase64Decode(std::string_view encoded, std::string& out) {
  out.clear();
  if (encoded.size() % 4 != 0) {
    return false;
  }
  std::size_t padding = 0;
  if (!encoded.empty() && encoded.back() == '=') {
    padding = encoded[encoded.size() - 2] == '=' ? 2 : 1;
  }
  out.reserve(encoded.size() / 4 * 3);
  for (std::size_t i = 0; i < encoded.size(); i += 4) {
    const bool boLast = i + 4 == encoded.size();
    const std::size_t significant = boLast ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Padding adds six zero bits, keeping the bytes in place; a '=' anywhere else is looked up
      // and refused.
      std::uint8_t value = 0;
      if (k < significant) {
        value = kValues[static_cast<unsigned char>(encoded[i + k])];
        if (value == kInvalid) {
          return false;
        }
      }
      group = group << 6 | value;
    }
    const char bytes[] = {static_cast<char>(group >> 16), static_cast<char>((group >> 8) & 0xFF),
                          static_cast<char>(group & 0xFF)};
    const std::size_t length = significant - 1;
    // The bits after the last whole byte must be zero, so each text has one encoding.
    if (boLast && padding != 0 && (group & (padding == 1 ? 0xFF : 0xFFFF)) != 0) {
      // "TR==" ends here: its group 0x4D1000 has a bit set below the first byte.
      return false;
    }
    out.append(bytes, boLast ? length : 3);
  }
  return true;
}

}  // namespace kal::definition::xml
