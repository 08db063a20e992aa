/*
 * Composes the message before the base class is built and keeps the raw key beside it. A key of
 * 'a', line feed, 'b' reads as a\x0Ab in the message.
 */
#include "kal/definition/DuplicateKeyError.h"

namespace kal::definition {

namespace {

std::string sMessageMake(const std::string& sKey) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string sMessage = "duplicate key '";
  for (const char c : sKey) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes; as
    // unsigned they are copied as they are, which keeps UTF-8 readable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      sMessage += "\\x";
      sMessage += kHex[byte >> 4];
      sMessage += kHex[byte & 0xF];
    } else {
      sMessage += c;
    }
  }
  return sMessage + "'";
}

}  // namespace

DuplicateKeyError::DuplicateKeyError(const std::string& sKey)
    : std::invalid_argument(sMessageMake(sKey)), m_sKey(sKey) {}

DuplicateKeyError::~DuplicateKeyError() = default;

}  // namespace kal::definition
