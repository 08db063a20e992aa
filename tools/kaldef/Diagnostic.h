// Error lines in the compiler convention, so that editors and CI logs can point at the
// place: "NAME:LINE:COLUMN: error: MESSAGE", or "NAME: error: MESSAGE" when the error has
// no place in the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kal::tools {

// REQUIRES: sName and sMessage hold no line breaks (see sOperandName).
void vErrorAppend(std::string& sErr, std::string_view sName, std::size_t line, std::size_t column,
                  std::string_view sMessage);

// Appends the error line for an identifier that no node of the document carries.
void vIdMissingAppend(std::string& sErr, std::string_view sName, std::string_view sId);

}  // namespace kal::tools
