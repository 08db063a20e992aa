// Replaces a file so that it never holds a partial document, through FileReplacement: the
// new content goes to a fresh file in the same directory, which is flushed to disk and
// then renamed over the target. The fresh file is named ".NAME.<random>.tmp" after its
// target NAME; it can be read by its owner alone until it is complete, and is locked while
// it is written, so that the next save of the same target removes those that saves killed
// before their rename left behind, and never one that is being written.
//
// A symbolic link as target is followed, and the file it points to replaced, except
// where the kernel would not follow it either (fs.protected_symlinks): in a sticky
// directory that everyone may write, a link that belongs neither to the saving user nor
// to the directory's owner is refused. Replacing gives the target a new inode, so a hard
// link to the old file keeps the old content.
#pragma once

#include <functional>
#include <string_view>

#include "OutputSink.h"
#include "kal/definition/xml/FileReplacement.h"

namespace kal::definition::xml::details {

// The writer's sink into a replacement's temporary.
class ReplacementSink : public OutputSink {
 public:
  explicit ReplacementSink(FileReplacement& replacement) : m_replacement(replacement) {}
  bool boWrite(const char* pBytes, std::size_t size) override {
    return m_replacement.boWrite({pBytes, size});
  }

 private:
  FileReplacement& m_replacement;
};

// `contentWrite` writes the new content into the sink it is given and returns false
// when the sink refused bytes. True exactly when the new file is in place; false on any
// failure before that, and then the old file is intact and the new one removed; this
// holds for exceptions of `contentWrite` too, which pass unchanged. A target its user may
// not write to (access(2) with the effective ids) is refused, as is one that is no
// regular file. The new file keeps the old one's mode, owner and group (owner and group
// where the process may set them), or gets 0666 less the umask.
inline bool boFileReplace(std::string_view path,
                          const std::function<bool(OutputSink&)>& contentWrite) {
  FileReplacement replacement(path);
  if (!replacement.boValid()) {
    return false;
  }
  ReplacementSink sink(replacement);
  return contentWrite(sink) && replacement.boCommit();
}

}  // namespace kal::definition::xml::details
