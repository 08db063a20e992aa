// FileReplacement's lifecycle, on the platform's files (ReplacementFiles.h).
#include "kal/definition/xml/FileReplacement.h"

#include <string>

#include "ReplacementFiles.h"

namespace kal::definition::xml {

using namespace details;

// Removes the temporary unless it was committed.
struct FileReplacement::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (pFiles != nullptr) {
      vReplacementFilesClose(pFiles, boCommitted);
    }
  }

  ReplacementFiles* pFiles = nullptr;  // none when the temporary could not be made
  // Set by a write that takes nothing or by a failed commit and never cleared, so one failure
  // makes each later write and commit return false.
  bool boFailed = false;
  bool boCommitted = false;
};

FileReplacement::FileReplacement(std::string_view path) : m_pState(std::make_unique<State>()) {
  m_pState->pFiles = replacementFilesOpen(path);
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::boValid() const {
  return m_pState->pFiles != nullptr && !m_pState->boFailed;
}

const std::string& FileReplacement::sTemporaryNameGet() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string kNone;
  return m_pState->pFiles != nullptr ? replacementTemporaryNameGet(*m_pState->pFiles) : kNone;
}

bool FileReplacement::boWrite(std::string_view bytes) {
  State& state = *m_pState;
  // The system may take only part of the bytes: with 10 given and 4 taken, the loop goes on with
  // the other 6. A count of 0 ends it as failed.
  while (!bytes.empty() && !state.boFailed) {
    const std::size_t written = replacementBytesWrite(*state.pFiles, bytes);
    state.boFailed = written == 0;
    bytes.remove_prefix(written);
  }
  return !state.boFailed;
}

bool FileReplacement::boCommit(Existing existing) {
  State& state = *m_pState;
  // After an earlier failure the short circuit skips boReplacementCommit, so a partly written
  // temporary never takes the target's place.
  state.boFailed = state.boFailed || !boReplacementCommit(*state.pFiles, existing);
  state.boCommitted = !state.boFailed;
  return state.boCommitted;
}

void FileReplacement::vTemporaryRemove() const noexcept {
  if (m_pState->pFiles != nullptr) {
    vReplacementTemporaryRemove(*m_pState->pFiles);
  }
}

}  // namespace kal::definition::xml
