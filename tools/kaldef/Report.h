// What a command prints, gathered while it works and written only when it has finished,
// so that bad input never leaves partial output behind.
#pragma once

#include <string>

namespace kal::tools {

// The exit statuses, so that a script can tell failures apart. Where several occur, the
// largest is the command's status.
enum ExitStatus : int {
  kExitSuccess = 0,
  kExitNotFound = 1,     // no such node, the documents differ, the change was refused
  kExitUsage = 2,        // the command line was wrong
  kExitLoadFailed = 3,   // a document did not load (or memory ran out)
  kExitWriteFailed = 4,  // a file or standard output could not be written
};

struct Report {
  std::string m_sOut;                           // for standard output
  std::string m_sErr;                           // for standard error, one line per error
  int m_outputFailedStatus = kExitWriteFailed;  // diff's is 2, as diff(1)'s
};

// Writes the report to standard output and standard error and returns the exit status:
// `status`, or the report's m_outputFailedStatus when standard output cannot take it.
int reportWrite(const Report& report, int status);

}  // namespace kal::tools
