// A file replacement that SIGINT, SIGTERM and SIGHUP do not leave a temporary of.
//
// The library's FileReplacement writes the new document to a temporary file beside its
// target and renames it over the target; a signal that ends the process in between would
// leave the temporary behind. While an InterruptCleanup lives, those signals first remove
// its replacement's temporary and then end the process by the same signal, as they would
// have without it. The temporary is made with the signals blocked, and removed again
// (unless it was committed) with them blocked, so that no signal falls between the
// temporary's existence and the handler's knowing of it. A signal the process ignores
// (as under nohup) stays ignored.
//
// Once a commit has put the new file in place, the save has happened: from the commit on,
// those signals are held back (blocked), so that none turns the success into a death by
// signal; one that arrives then is dropped when the process exits, or is delivered when
// the next InterruptCleanup begins (the process then ends by it, having saved the earlier
// files only).
#pragma once

#include <signal.h>

#include <iterator>
#include <optional>
#include <string_view>

#include "kal/definition/xml/FileReplacement.h"

namespace kal::tools {

class InterruptCleanup {
 public:
  // Starts the replacement of `sTarget`; see FileReplacement for when it is valid.
  explicit InterruptCleanup(std::string_view sTarget);
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  ~InterruptCleanup();

  definition::xml::FileReplacement& replacement() { return *m_replacement; }

  // Commits the replacement; on success the signals stay held back from then on.
  bool boCommit(definition::xml::FileReplacement::Existing existing);

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

  std::optional<definition::xml::FileReplacement> m_replacement;
  bool m_boInstalled[std::size(kSignals)] = {};
  struct sigaction m_previous[std::size(kSignals)]{};
};

}  // namespace kal::tools
