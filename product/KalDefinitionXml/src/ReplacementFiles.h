// The system's side of a FileReplacement: the target a save replaces and the temporary
// beside it, with the calls that make, write and place the temporary. One implementation a
// platform: POSIX in AtomicFile.cpp, the wide file functions in windows/AtomicFile.cpp. The
// lifecycle around them (a failure that sticks, one commit, an uncommitted temporary
// removed) is FileReplacement's own, the same on every platform (FileReplacement.cpp).
// A step that fails sets errno (on Windows, the last error).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kal/definition/xml/FileReplacement.h"

namespace kal::definition::xml::details {

// As the platform holds them.
struct ReplacementFiles;

// Resolves `path`, refuses a target that may not be replaced, removes what earlier saves of
// it left behind, and creates the temporary; null when any of it fails.
ReplacementFiles* replacementFilesOpen(std::string_view path);

// Closes the temporary and frees `pFiles`, removing the temporary first unless `boCommitted`.
// errno (the last error) is kept.
void vReplacementFilesClose(ReplacementFiles* pFiles, bool boCommitted) noexcept;

// The temporary's name in the target's directory, as the caller names files.
const std::string& replacementTemporaryNameGet(const ReplacementFiles& files);

// Writes some of `bytes` (not empty) to the temporary: how many, or 0 when the system
// refuses them.
std::size_t replacementBytesWrite(ReplacementFiles& files, std::string_view bytes);

// Gives the temporary the target's attributes, flushes it to disk and puts it in the
// target's place.
bool boReplacementCommit(ReplacementFiles& files, FileReplacement::Existing existing);

// Removes the temporary now; safe in a signal handler (FileReplacement::vTemporaryRemove).
void vReplacementTemporaryRemove(const ReplacementFiles& files) noexcept;

}  // namespace kal::definition::xml::details
