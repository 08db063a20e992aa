/*
 * Replaces a file by way of a temporary neighbour. boFileReplace resolves symbolic links, creates
 * the temporary file in the target's directory, lets the callback fill it through a FileSink,
 * flushes and closes it, and renames it over the target. Until the rename succeeds, each early
 * return or exception leaves the removal to the destructor of TemporaryFile.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "FileDescriptor.h"

namespace kal::definition::xml::details {

namespace {

constexpr int kLinksFollowedAtMost = 40;

// Writes to a descriptor it does not own, so the descriptor must stay open as long as the sink is
// used.
class FileSink : public OutputSink {
 public:
  explicit FileSink(int descriptor) : m_descriptor(descriptor) {}
  bool boWrite(const char* pBytes, std::size_t size) override {
    while (size != 0) {
      // write may take fewer bytes than asked, so the loop goes on with the rest; an interrupted
      // call is repeated.
      const ssize_t written = ::write(m_descriptor, pBytes, size);
      if (written < 0) {
        if (errno == EINTR) {
          continue;
        }
        return false;
      }
      pBytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

 private:
  int m_descriptor;
};

// "a/b" gives "a", "/b" gives "/", and "b" gives ".".
std::string sDirectoryGet(const std::string& sPath) {
  const std::size_t slash = sPath.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : sPath.substr(0, slash);
}

// The file that `sPath` ends at after following symbolic links; none on an error.
std::optional<std::string> sLinkTargetFind(std::string sPath) {
  // The first round looks at the path itself, so 40 links can be followed; a longer chain or a
  // loop of links gives none.
  for (int followed = 0; followed <= kLinksFollowedAtMost; ++followed) {
    struct stat status {};
    if (::lstat(sPath.c_str(), &status) != 0) {
      // A missing file is a valid target that will be created, also when a link points to it.
      return errno == ENOENT ? std::optional<std::string>(sPath) : std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) {
      return sPath;
    }
    // The extra byte reveals a link that grew: for a size of 10 the buffer holds 11, and a result
    // of 11 may have been cut off.
    std::string sLink(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(sPath.c_str(), sLink.data(), sLink.size());
    if (length < 0 || static_cast<std::size_t>(length) >= sLink.size()) {
      return std::nullopt;  // unreadable, or changed since lstat
    }
    sLink.resize(static_cast<std::size_t>(length));
    // A relative link counts from the directory of the link: "/x/a" pointing to "b" becomes
    // "/x/b".
    sPath = sLink.starts_with('/') ? sLink : sDirectoryGet(sPath) + "/" + sLink;
  }
  return std::nullopt;
}

// A new file that is removed again unless it is kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& sDirectory)
      : m_file(descriptorCreate(sDirectory, m_sPath)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (m_boCreated && !m_boKept) {
      ::unlink(m_sPath.c_str());
    }
  }

  FileDescriptor& file() { return m_file; }
  const std::string& sPathGet() const { return m_sPath; }
  void vKeep() { m_boKept = true; }

 private:
  // Creates the file under a random name that no one can guess ahead; -1 on failure.
  static int descriptorCreate(const std::string& sDirectory, std::string& sPath) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::uint64_t random = 0;
      if (::getrandom(&random, sizeof random, 0) != sizeof random) {
        return -1;
      }
      constexpr char kHex[] = "0123456789abcdef";
      sPath = sDirectory + "/.definition-";
      // Takes four bits at a time from the top, which gives 16 digits with leading zeros kept.
      for (int shift = 60; shift >= 0; shift -= 4) {
        sPath += kHex[(random >> shift) & 0xF];
      }
      sPath += ".tmp";
      // Exclusive: never an existing file, nor one that a symbolic link points to.
      const int descriptor = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      // Only a name already in use is worth another attempt; other errors would come back.
      if (descriptor >= 0 || errno != EEXIST) {
        return descriptor;
      }
    }
    return -1;
  }

  // The order of these members matters: descriptorCreate writes the path while m_file is
  // initialised, so m_sPath must exist before it, and m_boCreated reads m_file. It is kept
  // separately because the descriptor is closed before the rename, when a removal may still be
  // due.
  std::string m_sPath;
  FileDescriptor m_file;
  const bool m_boCreated = m_file.boValid();
  bool m_boKept = false;
};

bool boDirectorySync(const std::string& sDirectory) {
  FileDescriptor directory(::open(sDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return directory.boValid() && ::fsync(directory.get()) == 0 && directory.boClose();
}

}  // namespace

bool boFileReplace(std::string_view path, const std::function<bool(OutputSink&)>& contentWrite) {
  // A NUL inside the path would end it early in the system calls and name another file.
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return false;
  }
  const std::optional<std::string> sTarget = sLinkTargetFind(std::string(path));
  if (!sTarget) {
    return false;
  }
  struct stat status {};
  const bool boExists = ::stat(sTarget->c_str(), &status) == 0;
  if ((!boExists && errno != ENOENT) || (boExists && !S_ISREG(status.st_mode))) {
    return false;  // never replace a directory, device or pipe
  }
  const std::string sDirectory = sDirectoryGet(*sTarget);
  TemporaryFile temporary(sDirectory);
  FileDescriptor& file = temporary.file();
  // open applies the umask to the mode, fchmod does not, so the old permission bits are carried
  // over exactly. This happens before any content is written.
  if (!file.boValid() || (boExists && ::fchmod(file.get(), status.st_mode & 07777) != 0)) {
    return false;
  }
  FileSink sink(file.get());
  // The order is essential: the content must be on disk before the rename makes it visible, or a
  // crash could leave the target name with incomplete data.
  if (!contentWrite(sink) || ::fsync(file.get()) != 0 || !file.boClose() ||
      ::rename(temporary.sPathGet().c_str(), sTarget->c_str()) != 0) {
    return false;
  }
  // The temporary name is gone after the rename, so the destructor must not unlink whatever may
  // have taken it.
  temporary.vKeep();
  // The rename is only durable once the directory is; the file is in place either way.
  return boDirectorySync(sDirectory);
}

}  // namespace kal::definition::xml::details
