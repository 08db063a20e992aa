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

// Whether a commit left the signals held back (see boCommit).
bool g_boHeld = false;

sigset_t signalSet(std::span<const int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) {
    sigaddset(&set, signal);
  }
  return set;
}

// Blocks the cleanup's signals while it lives; one that arrives meanwhile waits.
class SignalsBlocked {
 public:
  explicit SignalsBlocked(std::span<const int> signals) {
    const sigset_t blocked = signalSet(signals);
    ::sigprocmask(SIG_BLOCK, &blocked, &m_previous);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() {
    if (!m_boKept) {
      ::sigprocmask(SIG_SETMASK, &m_previous, nullptr);
    }
  }

  // The signals stay blocked after this object.
  void vKeep() { m_boKept = true; }

 private:
  sigset_t m_previous;
  bool m_boKept = false;
};

}  // namespace

InterruptCleanup::InterruptCleanup(std::string_view sTarget) {
  if (g_boHeld) {
    // Held back since an earlier commit: one that came meanwhile ends the process now,
    // before this replacement has made anything.
    g_boHeld = false;
    const sigset_t held = signalSet(kSignals);
    ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
  }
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

bool InterruptCleanup::boCommit(definition::xml::FileReplacement::Existing existing) {
  SignalsBlocked blocked(kSignals);
  const bool boCommitted = m_replacement->boCommit(existing);
  if (boCommitted) {
    blocked.vKeep();
    g_boHeld = true;
  }
  return boCommitted;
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
