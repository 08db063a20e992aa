// What a command prints, gathered while it works and written only when it has finished,
// so that bad input never leaves partial output behind.
#pragma once

#include <string>

namespace kal::tools {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitFailure = 1,  // a document, a file or the search failed; see standard error
  kExitUsage = 2,    // the command line was wrong
};

struct Report {
  std::string m_sOut;  // for standard output
  std::string m_sErr;  // for standard error, one line per error
};

// Writes the report to standard output and standard error and returns the exit status:
// `status`, or kExitFailure when standard output cannot take the report.
int reportWrite(const Report& report, int status);

}  // namespace kal::tools
