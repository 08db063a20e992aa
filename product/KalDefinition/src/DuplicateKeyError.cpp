/*
 * Builds the escaped message in a helper, because std::invalid_argument needs its whole text
 * before the key member exists; the key is copied separately, unescaped.
 */
#include "kal/definition/DuplicateKeyError.h"

#include "kal/str/TextEscape.h"

namespace kal::definition {

namespace {

std::string sMessageMake(const std::string& sKey) {
  std::string sMessage = "duplicate key '";
  str::vMessageTextAppend(sMessage, sKey);
  return sMessage + "'";
}

}  // namespace

DuplicateKeyError::DuplicateKeyError(const std::string& sKey)
    : std::invalid_argument(sMessageMake(sKey)), m_sKey(sKey) {}

DuplicateKeyError::~DuplicateKeyError() = default;

}  // namespace kal::definition
