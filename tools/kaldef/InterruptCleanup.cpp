#include "kaldef/InterruptCleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kal::tools {

namespace {

// What the handler needs, prepared before it is installed: it may call only
// async-signal-safe functions and so cannot build strings.
char g_sDirectory[PATH_MAX];  // the target's directory, resolved, with a final '/'
std::size_t g_directoryLength = 0;
char g_sTarget[PATH_MAX];  // the target itself, resolved
// The descriptors the save may open: those closed when the cleanup was installed. A file
// opened before, such as standard output redirected to a file in that directory, is
// never touched.
constexpr int kDescriptorsWatched = 1024;
bool g_boOpenBefore[kDescriptorsWatched];

// "/proc/self/fd/N" without the formatting functions, which are not async-signal-safe.
void vDescriptorLinkName(int fd, char (&sName)[32]) {
  constexpr char kPrefix[] = "/proc/self/fd/";
  std::memcpy(sName, kPrefix, sizeof kPrefix - 1);
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + fd % 10);
    fd /= 10;
  } while (fd > 0);
  std::size_t at = sizeof kPrefix - 1;
  while (count > 0) {
    sName[at++] = digits[--count];
  }
  sName[at] = '\0';
}

// A file directly in the target's directory, named as a temporary, that is not the target.
bool boTemporaryOfTheTarget(const char* sPath, std::size_t length) {
  if (length <= g_directoryLength + 5 || std::memcmp(sPath, g_sDirectory, g_directoryLength) != 0) {
    return false;
  }
  const char* const sName = sPath + g_directoryLength;
  return sName[0] == '.' && std::memchr(sName, '/', length - g_directoryLength) == nullptr &&
         std::memcmp(sPath + length - 4, ".tmp", 4) == 0 && std::strcmp(sPath, g_sTarget) != 0;
}

void vInterrupted(int signal) {
  const int savedErrno = errno;
  for (int fd = 0; fd < kDescriptorsWatched; ++fd) {
    const int flags = g_boOpenBefore[fd] ? -1 : ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
      continue;
    }
    char sLinkName[32];
    vDescriptorLinkName(fd, sLinkName);
    char sPath[PATH_MAX];
    const ssize_t length = ::readlink(sLinkName, sPath, sizeof sPath - 1);
    if (length <= 0) {
      continue;
    }
    sPath[length] = '\0';
    if (boTemporaryOfTheTarget(sPath, static_cast<std::size_t>(length))) {
      ::unlink(sPath);
    }
  }
  errno = savedErrno;
  // The signal stays blocked until the handler returns, and then ends the process.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

InterruptCleanup::InterruptCleanup(std::string_view sTarget) {
  char* const sResolved = ::realpath(std::string(sTarget).c_str(), nullptr);
  if (sResolved == nullptr) {
    return;
  }
  const std::string target(sResolved);
  std::free(sResolved);
  const std::size_t slash = target.rfind('/');
  if (target.size() >= sizeof g_sTarget || slash == std::string::npos) {
    return;
  }
  target.copy(g_sTarget, target.size());
  g_sTarget[target.size()] = '\0';
  g_directoryLength = slash + 1;
  target.copy(g_sDirectory, g_directoryLength);
  for (int fd = 0; fd < kDescriptorsWatched; ++fd) {
    g_boOpenBefore[fd] = ::fcntl(fd, F_GETFD) >= 0;
  }

  struct sigaction action {};
  action.sa_handler = vInterrupted;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) {
    sigaddset(&action.sa_mask, signal);
  }
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    m_boInstalled[i] = ::sigaction(kSignals[i], nullptr, &m_previous[i]) == 0 &&
                       m_previous[i].sa_handler != SIG_IGN &&
                       ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

InterruptCleanup::~InterruptCleanup() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (m_boInstalled[i]) {
      ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }
  }
}

}  // namespace kal::tools
