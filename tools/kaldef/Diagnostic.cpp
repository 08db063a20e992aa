/*
 * Builds the error lines in one place, so that each has the same shape and ends with a line break.
 */
#include "kaldef/Diagnostic.h"

#include "kaldef/LineEscape.h"

namespace kal::tools {

void vErrorAppend(std::string& sErr, std::string_view sName, std::size_t line, std::size_t column,
                  std::string_view sMessage) {
  sErr += sName;
  if (line > 0) {
    sErr += ':' + std::to_string(line) + ':' + std::to_string(column);
  }
  sErr += ": error: ";
  sErr += sMessage;
  sErr += '\n';
}

void vIdMissingAppend(std::string& sErr, std::string_view sName, std::string_view sId) {
  vErrorAppend(sErr, sName, 0, 0, "no node has the identifier " + sQuoted(sId));
}

}  // namespace kal::tools
