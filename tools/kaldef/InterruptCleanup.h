// Removing a save's temporary file when the process is interrupted.
//
// The library's atomic save writes the new document to a temporary file beside its
// target and renames it over the target; a signal that ends the process in between would
// leave the temporary behind. While an InterruptCleanup lives, SIGINT, SIGTERM and SIGHUP
// first remove every file that this process has opened for writing since, in the target's
// directory, under a temporary's name (a dot first, ".tmp" last), and then end the
// process by the same signal, as they would have without it.
//
// The library's save does not tell its temporary's name; the descriptor it writes the
// temporary through does (/proc/self/fd). Between closing that descriptor and the rename,
// a very short span, a signal still leaves the file. A signal the process ignores (as under
// nohup) stays ignored.
#pragma once

#include <csignal>
#include <iterator>
#include <string_view>

namespace kal::tools {

class InterruptCleanup {
 public:
  // `sTarget` is the file about to be replaced; it must exist. Without a way to resolve
  // it (no such file), nothing is installed.
  explicit InterruptCleanup(std::string_view sTarget);
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  ~InterruptCleanup();

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

  bool m_boInstalled[std::size(kSignals)] = {};
  struct sigaction m_previous[std::size(kSignals)]{};
};

}  // namespace kal::tools
