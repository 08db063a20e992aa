/*
 * Appends four characters to the caller's string for each three bytes or shorter rest, keeping
 * what it already holds.
 */
#include "kaldef/Base64.h"

#include <cstdint>

namespace kal::tools {

void vBase64Append(std::string& out, std::string_view bytes) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto byteAt = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) : 0;
  };
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The single byte 0x4D gives the group 0x4D0000, hence indices 19 and 16, "TQ", then "==" for
    // the absent bytes.
    const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
    const std::size_t present = bytes.size() - i;  // 1, 2, or 3 and more
    out += kAlphabet[group >> 18 & 0x3F];
    out += kAlphabet[group >> 12 & 0x3F];
    out += present > 1 ? kAlphabet[group >> 6 & 0x3F] : '=';
    out += present > 2 ? kAlphabet[group & 0x3F] : '=';
  }
}

}  // namespace kal::tools
