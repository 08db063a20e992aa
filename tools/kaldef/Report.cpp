#include "kaldef/Report.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kaldef/FileIo.h"

namespace kal::tools {

int reportWrite(const Report& report, int status) {
  std::string sErr = report.m_sErr;
  if (!boAllWritten(STDOUT_FILENO, report.m_sOut)) {
    sErr += std::string("kaldef: cannot write standard output: ") + std::strerror(errno) + '\n';
    status = report.m_outputFailedStatus;
  }
  // Nowhere is left to report a failing standard error.
  static_cast<void>(boAllWritten(STDERR_FILENO, sErr));
  return status;
}

}  // namespace kal::tools
