// The system's side of an atomic save on POSIX systems (ReplacementFiles.h).
#include "ReplacementFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kal/definition/xml/FileDescriptor.h"

namespace kal::definition::xml::details {

namespace {

constexpr int kLinksFollowedAtMost = 40;

// A temporary is named ".NAME.<random hex digits>.tmp" after its target NAME, which is cut
// where the whole would not fit into a file name.
constexpr std::size_t kRandomDigits = 16;
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTargetNameKeptAtMost =
    NAME_MAX - 2 - kRandomDigits - kTemporarySuffix.size();

// The file a save replaces: a name in a directory, reached after following links.
struct Target {
  std::optional<FileDescriptor> directory;
  std::string sName;
  std::optional<struct stat> status;  // none while there is no file of that name
};

// "a/b/c" as "a/b" and "c"; a name without a slash lies in ".".
std::pair<std::string, std::string> pathSplit(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return {".", std::string(path)};
  }
  return {slash == 0 ? "/" : std::string(path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

// The kernel's rule for links (fs.protected_symlinks), applied here because the save
// follows links itself: anyone may plant a link in a sticky directory that everyone may
// write, so there a link is followed only when it belongs to the saving user or to the
// directory's owner.
bool boLinkFollowable(const struct stat& directory, const struct stat& link) {
  const bool boShared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !boShared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

// Follows `path` to the file a save replaces. False on an error, for a link that may not
// be followed, and for names that cannot be a file's ("", ".", "..").
bool boTargetResolve(std::string_view path, Target& target) {
  auto [sDirectory, sName] = pathSplit(path);
  target.directory.emplace(::open(sDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (int followed = 0;; ++followed) {
    if (!target.directory->boValid() || sName.empty() || sName == "." || sName == "..") {
      return false;
    }
    const int directory = target.directory->get();
    struct stat status {};
    if (::fstatat(directory, sName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      const bool boNew = errno == ENOENT;
      target.sName = std::move(sName);
      return boNew;
    }
    if (!S_ISLNK(status.st_mode)) {
      target.sName = std::move(sName);
      target.status = status;
      return true;
    }
    struct stat directoryStatus {};
    if (followed == kLinksFollowedAtMost || ::fstat(directory, &directoryStatus) != 0 ||
        !boLinkFollowable(directoryStatus, status)) {
      return false;
    }
    std::string sLink(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlinkat(directory, sName.c_str(), sLink.data(), sLink.size());
    if (length < 0 || static_cast<std::size_t>(length) >= sLink.size()) {
      return false;  // unreadable, or changed since it was looked at
    }
    sLink.resize(static_cast<std::size_t>(length));
    if (sLink.find('/') == std::string::npos) {
      sName = std::move(sLink);  // in the link's own directory
      continue;
    }
    auto [sLinkDirectory, sLinkName] = pathSplit(sLink);
    // Relative to the link's directory; an absolute path ignores it.
    target.directory.emplace(
        ::openat(directory, sLinkDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    sName = std::move(sLinkName);
  }
}

std::string sTemporaryPrefixGet(std::string_view sTargetName) {
  std::string sPrefix(".");
  sPrefix.append(sTargetName.substr(0, kTargetNameKeptAtMost)).push_back('.');
  return sPrefix;
}

bool boTemporaryNameOf(std::string_view sEntry, std::string_view sPrefix) {
  return sEntry.size() == sPrefix.size() + kRandomDigits + kTemporarySuffix.size() &&
         sEntry.starts_with(sPrefix) && sEntry.ends_with(kTemporarySuffix) &&
         sEntry.substr(sPrefix.size(), kRandomDigits).find_first_not_of("0123456789abcdef") ==
             std::string_view::npos;
}

bool boSameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary `pName` unless a save still holds its lock. It is checked to be
// a regular file before it is opened, and to be still the file of that name once locked.
void vStaleTemporaryRemove(int directory, const char* pName) {
  struct stat named {};
  if (::fstatat(directory, pName, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) {
    return;
  }
  const FileDescriptor file(
      ::openat(directory, pName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (!file.boValid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 ||
      ::fstat(file.get(), &opened) != 0 ||
      ::fstatat(directory, pName, &named, AT_SYMLINK_NOFOLLOW) != 0 || !boSameFile(named, opened)) {
    return;
  }
  ::unlinkat(directory, pName, 0);
}

struct DirectoryClose {
  void operator()(DIR* pDirectory) const { ::closedir(pDirectory); }
};

// Removes what earlier saves of the same target left when they ended before their
// rename. Every save holds a lock on its temporary until the rename, so the ones that
// can be locked belong to no running save. A directory that cannot be read keeps them.
void vStaleTemporariesRemove(int directory, std::string_view sPrefix) {
  const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) {
    return;
  }
  const std::unique_ptr<DIR, DirectoryClose> pListing(::fdopendir(listing));
  if (!pListing) {
    ::close(listing);
    return;
  }
  while (const dirent* pEntry = ::readdir(pListing.get())) {
    if (boTemporaryNameOf(pEntry->d_name, sPrefix)) {
      vStaleTemporaryRemove(directory, pEntry->d_name);
    }
  }
}

// Creates and locks a new file, private to its owner, under a random name that no one can
// guess ahead; -1 on failure.
int temporaryCreate(int directory, std::string_view sPrefix, std::string& sName) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::uint64_t random = 0;
    static_assert(kRandomDigits == 2 * sizeof random);
    if (::getrandom(&random, sizeof random, 0) != sizeof random) {
      return -1;
    }
    constexpr char kHex[] = "0123456789abcdef";
    sName = sPrefix;
    for (int shift = 60; shift >= 0; shift -= 4) {
      sName += kHex[(random >> shift) & 0xF];
    }
    sName += kTemporarySuffix;
    // Exclusive: never an existing file, nor one that a symbolic link points to.
    const int descriptor =
        ::openat(directory, sName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      if (errno == EEXIST) {
        continue;
      }
      return -1;
    }
    // A save removing stale temporaries may take the file between its creation and the
    // lock: it is then locked by that save, or already removed, and a new one is made.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      struct stat status {};
      if (::fstat(descriptor, &status) == 0 && status.st_nlink != 0) {
        return descriptor;
      }
      ::close(descriptor);
      continue;
    }
    const bool boTaken = errno == EWOULDBLOCK;
    ::unlinkat(directory, sName.c_str(), 0);
    ::close(descriptor);
    if (!boTaken) {
      return -1;
    }
  }
  sName.clear();
  return -1;
}

// The process's umask, read without changing it: umask() sets it, and a file another
// thread created meanwhile would get the wrong mode. 077 when it cannot be read, so that
// a new file is never more open than its owner's.
mode_t modeMaskGet() {
  constexpr mode_t kMaskUnknown = 077;
  const FileDescriptor status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  char text[1024];
  const ssize_t length = status.boValid() ? ::read(status.get(), text, sizeof text) : -1;
  if (length <= 0) {
    return kMaskUnknown;
  }
  const std::string_view view(text, static_cast<std::size_t>(length));
  constexpr std::string_view kField = "\nUmask:\t";
  const std::size_t at = view.find(kField);
  unsigned mask = 0;
  if (at == std::string_view::npos ||
      std::from_chars(view.data() + at + kField.size(), view.data() + view.size(), mask, 8).ec !=
          std::errc()) {
    return kMaskUnknown;
  }
  return static_cast<mode_t>(mask & 0777);
}

// Gives the complete temporary the target's owner, group and mode, or the mode of a new
// file (0666 less the umask). An owner or group the process may not give a file (EPERM;
// EINVAL for one its user namespace does not map) stays the saving user's.
bool boAttributesSet(int file, const std::optional<struct stat>& target) {
  struct stat created {};
  if (::fstat(file, &created) != 0) {
    return false;
  }
  const auto boNotPermitted = [] { return errno == EPERM || errno == EINVAL; };
  if (target && (target->st_uid != created.st_uid || target->st_gid != created.st_gid) &&
      ::fchown(file, target->st_uid, target->st_gid) != 0) {
    // The file may not be given away, but its owner may still give it the group.
    if (!boNotPermitted() ||
        (::fchown(file, static_cast<uid_t>(-1), target->st_gid) != 0 && !boNotPermitted())) {
      return false;
    }
  }
  const mode_t mode = target ? (target->st_mode & 07777) : (0666 & ~modeMaskGet());
  return ::fchmod(file, mode) == 0;
}

// Makes the rename durable. Its failure (a directory that cannot be opened for reading,
// an error of the disk) undoes nothing: the new file is in place.
void vDirectorySync(int directory) {
  const FileDescriptor listing(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing.boValid()) {
    ::fsync(listing.get());
  }
}

// Puts the temporary in the target's place without replacing a file that took the name
// meanwhile. File systems without RENAME_NOREPLACE get a link and an unlink instead.
bool boRenameNoReplace(int directory, const char* sFrom, const char* sTo) {
  if (::renameat2(directory, sFrom, directory, sTo, RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  if (::linkat(directory, sFrom, directory, sTo, 0) != 0) {
    return false;
  }
  ::unlinkat(directory, sFrom, 0);
  return true;
}

}  // namespace

// The target, and the temporary, open and locked while it has its name.
struct ReplacementFiles {
  Target target;
  std::string sTemporaryName;
  int temporary = -1;
};

ReplacementFiles* replacementFilesOpen(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    errno = EINVAL;
    return nullptr;
  }
  auto pFiles = std::make_unique<ReplacementFiles>();
  if (!boTargetResolve(path, pFiles->target)) {
    return nullptr;
  }
  const int directory = pFiles->target.directory->get();
  const std::optional<struct stat>& status = pFiles->target.status;
  // Never a directory, device or pipe, nor a file its user may not write to.
  if (status && !S_ISREG(status->st_mode)) {
    errno = S_ISDIR(status->st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  if (status && ::faccessat(directory, pFiles->target.sName.c_str(), W_OK, AT_EACCESS) != 0) {
    return nullptr;
  }
  const std::string sPrefix = sTemporaryPrefixGet(pFiles->target.sName);
  vStaleTemporariesRemove(directory, sPrefix);
  pFiles->temporary = temporaryCreate(directory, sPrefix, pFiles->sTemporaryName);
  return pFiles->temporary < 0 ? nullptr : pFiles.release();
}

// The temporary goes before the close gives up its lock.
void vReplacementFilesClose(ReplacementFiles* pFiles, bool boCommitted) noexcept {
  const int savedErrno = errno;
  if (!boCommitted) {
    ::unlinkat(pFiles->target.directory->get(), pFiles->sTemporaryName.c_str(), 0);
  }
  ::close(pFiles->temporary);
  delete pFiles;
  errno = savedErrno;
}

const std::string& replacementTemporaryNameGet(const ReplacementFiles& files) {
  return files.sTemporaryName;
}

std::size_t replacementBytesWrite(ReplacementFiles& files, std::string_view bytes) {
  ssize_t written = 0;
  do {
    written = ::write(files.temporary, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

bool boReplacementCommit(ReplacementFiles& files, FileReplacement::Existing existing) {
  const int directory = files.target.directory->get();
  const char* const sTemporary = files.sTemporaryName.c_str();
  const char* const sTarget = files.target.sName.c_str();
  if (!boAttributesSet(files.temporary, files.target.status) || ::fsync(files.temporary) != 0 ||
      !(existing == FileReplacement::Existing::kReplace
            ? ::renameat(directory, sTemporary, directory, sTarget) == 0
            : boRenameNoReplace(directory, sTemporary, sTarget))) {
    return false;
  }
  vDirectorySync(directory);
  return true;
}

void vReplacementTemporaryRemove(const ReplacementFiles& files) noexcept {
  ::unlinkat(files.target.directory->get(), files.sTemporaryName.c_str(), 0);
}

}  // namespace kal::definition::xml::details
