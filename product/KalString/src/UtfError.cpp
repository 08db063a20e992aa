#include "kal/str/UtfError.h"

#include <string>

namespace kal::str {

UtfError::UtfError(std::string_view sProblem, std::size_t index)
    : std::invalid_argument(std::string(sProblem) + " at index " + std::to_string(index)),
      m_index(index) {}

// Defined here so that the type's identity lives in this library, the one that throws it.
UtfError::~UtfError() = default;

}  // namespace kal::str
