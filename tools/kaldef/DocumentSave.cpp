#include "kaldef/DocumentSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "kal/definition/xml/FileDescriptor.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/FileIo.h"
#include "kaldef/InterruptCleanup.h"

namespace kal::tools {

namespace {

// The descriptor a name stands for, as a shell takes /dev/stdout, /dev/stderr and
// /dev/fd/N: the process's own, written as it is (a file opened for appending goes on
// appending), not a file opened anew.
std::optional<int> descriptorNamed(std::string_view sTarget) {
  if (sTarget == "/dev/stdout") {
    return STDOUT_FILENO;
  }
  if (sTarget == "/dev/stderr") {
    return STDERR_FILENO;
  }
  for (const std::string_view sPrefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (sTarget.starts_with(sPrefix)) {
      const std::string_view sNumber = sTarget.substr(sPrefix.size());
      int fd = -1;
      const auto [pEnd, error] = std::from_chars(sNumber.begin(), sNumber.end(), fd);
      if (error == std::errc() && pEnd == sNumber.end() && !sNumber.empty() && fd >= 0) {
        return fd;
      }
    }
  }
  return std::nullopt;
}

// A target that exists and is no regular file (nor a directory, which the replacement
// refuses with its reason): it is written straight.
bool boWrittenStraight(std::string_view sTarget) {
  struct stat status {};
  return ::stat(std::string(sTarget).c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
         !S_ISDIR(status.st_mode);
}

bool boStraightWrite(std::string_view document, std::string_view sTarget,
                     std::optional<int> descriptor, std::string& sErr) {
  std::optional<definition::xml::FileDescriptor> opened;
  if (!descriptor) {
    opened.emplace(::open(std::string(sTarget).c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    descriptor = opened->get();
  }
  if (*descriptor < 0 || !boAllWritten(*descriptor, document)) {
    vErrorAppend(sErr, sOperandName(sTarget), 0, 0,
                 std::string("cannot write to it: ") + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

bool boDocumentSave(std::string_view document, std::string_view sTarget,
                    definition::xml::FileReplacement::Existing existing, std::string& sErr) {
  const std::optional<int> descriptor = descriptorNamed(sTarget);
  if (descriptor || boWrittenStraight(sTarget)) {
    return boStraightWrite(document, sTarget, descriptor, sErr);
  }
  struct stat status {};
  const bool boExisted = ::lstat(std::string(sTarget).c_str(), &status) == 0;
  bool boSaved = false;
  int error = 0;
  {
    // Each step reports failure only as false; errno holds the system's reason.
    errno = 0;
    InterruptCleanup cleanup(sTarget);
    boSaved = cleanup.replacement().boValid() && cleanup.replacement().boWrite(document) &&
              cleanup.boCommit(existing);
    error = errno;
  }
  if (!boSaved) {
    std::string sMessage = boExisted ? "cannot replace the file" : "cannot write the file";
    if (error != 0) {
      sMessage += ": ";
      sMessage += std::strerror(error);
    }
    if (boExisted) {
      sMessage += "; it is left as it was";
    }
    vErrorAppend(sErr, sOperandName(sTarget), 0, 0, sMessage);
  }
  return boSaved;
}

int resultWrite(std::string_view document, std::string_view sDestination, Report& report) {
  if (sDestination == kStdinOperand || descriptorNamed(sDestination) == STDOUT_FILENO) {
    report.m_sOut += document;
    return kExitSuccess;
  }
  return boDocumentSave(document, sDestination,
                        definition::xml::FileReplacement::Existing::kReplace, report.m_sErr)
             ? kExitSuccess
             : kExitWriteFailed;
}

}  // namespace kal::tools
