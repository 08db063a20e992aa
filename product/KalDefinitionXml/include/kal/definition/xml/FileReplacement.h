// Replacing a file atomically, in explicit steps, for programs that must know the
// temporary file before anything is written to it (to remove it when a signal ends them).
//
// The constructor resolves the target, removes what earlier saves of it left behind, and
// creates the temporary beside it, named ".NAME.<random>.tmp" after the target NAME,
// private to its owner and locked while it exists under that name. boWrite adds the new
// content to it; boCommit gives it the target's mode (and owner and group where the
// process may set them), flushes it to disk and renames it over the target. Until the
// commit the target stays as it was; a replacement destroyed before its commit succeeded
// removes its temporary. XmlDocument::boWrite(path) saves through this class, and
// saving.md describes what a save promises (links, modes, refused targets).
//
// The class keeps no state outside its objects and installs no signal handlers. One
// object is used by one thread at a time; vTemporaryRemove is the exception, for a
// caller's signal handler. A failed step sets errno (on Windows, the last error).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kal::definition::xml {

class FileReplacement {
 public:
  // What boCommit does when a file of the target's name exists by then.
  enum class Existing {
    kReplace,  // the new file takes its place
    kRefuse,   // it stays, and the commit fails with EEXIST (ERROR_FILE_EXISTS)
  };

  // Creates the temporary for replacing `path` (boValid() tells whether it was made).
  explicit FileReplacement(std::string_view path);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Removes the temporary unless the commit succeeded; errno is kept.
  ~FileReplacement();

  // The temporary exists and nothing has failed since.
  bool boValid() const;
  // The temporary's name in the target's directory; empty when none was made.
  const std::string& sTemporaryNameGet() const;

  // Appends bytes to the temporary. REQUIRES: boValid().
  bool boWrite(std::string_view bytes);
  // Puts the temporary in the target's place. REQUIRES: boValid(), called once.
  bool boCommit(Existing existing = Existing::kReplace);

  // Removes the temporary now. Safe in a signal handler that interrupts any other member
  // (it calls unlinkat alone on POSIX systems): a handler that ends the process calls it
  // so that no temporary is left. The replacement cannot be committed afterwards.
  void vTemporaryRemove() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> m_pState;
};

}  // namespace kal::definition::xml
