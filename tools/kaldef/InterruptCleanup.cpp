#include "kaldef/InterruptCleanup.h"

#include <atomic>
#include <cerrno>
#include <span>

namespace kal::tools {

namespace {

// The replacement whose temporary a signal removes: the handler can reach nothing else.
std::atomic<const definition::xml::FileReplacement*> g_pReplacement{nullptr};
static_assert(std::atomic<const definition::xml::FileReplacement*>::is_always_lock_free);

void vInterrupted(int signal) {
  const int savedErrno = errno;
  if (const auto* const pReplacement = g_pReplacement.load()) {
    pReplacement->vTemporaryRemove();
  }
  errno = savedErrno;
  // The signal stays blocked until the handler returns, and then ends the process.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Blocks the cleanup's signals while it lives; one that arrives meanwhile waits.
class SignalsBlocked {
 public:
  explicit SignalsBlocked(std::span<const int> signals) {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : signals) {
      sigaddset(&blocked, signal);
    }
    ::sigprocmask(SIG_BLOCK, &blocked, &m_previous);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &m_previous, nullptr); }

 private:
  sigset_t m_previous;
};

}  // namespace

InterruptCleanup::InterruptCleanup(std::string_view sTarget) {
  const SignalsBlocked blocked(kSignals);
  m_replacement.emplace(sTarget);
  if (!m_replacement->boValid()) {
    return;
  }
  g_pReplacement.store(&*m_replacement);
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
  const SignalsBlocked blocked(kSignals);
  // First the temporary goes (unless committed), then the handlers: a signal waiting
  // meanwhile then finds nothing left to remove.
  m_replacement.reset();
  g_pReplacement.store(nullptr);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (m_boInstalled[i]) {
      ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }
  }
}

}  // namespace kal::tools
