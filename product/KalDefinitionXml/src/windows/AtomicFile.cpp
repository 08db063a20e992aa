// The atomic save on Windows. The new content goes to ".NAME.<random>.tmp" beside the
// target, opened with no sharing, so that no other process reads it half written and the
// next save of the same target removes those that saves killed before their move left
// behind, and never one that is being written (it cannot be deleted while open). The file
// is flushed (FlushFileBuffers) and moved over the target in one step (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
//
// Names are the host's UTF-8, used through their UTF-16 form. The target is the name given:
// a symbolic link there is replaced, not followed. The new file gets the directory's default
// security and normal attributes; a read-only target or a directory is refused.
#include "../AtomicFile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "WideName.h"
#include "kal/str/Utf16.h"

namespace kal::definition::xml::details {

namespace {

// A temporary is named ".NAME.<random hex digits>.tmp" after its target NAME, which is cut
// where the whole would not fit into a file name (255 UTF-16 units).
constexpr std::size_t kRandomDigits = 16;
constexpr std::wstring_view kTemporarySuffix = L".tmp";
constexpr std::size_t kNameUnitsAtMost = 255;
constexpr std::size_t kTargetNameKeptAtMost =
    kNameUnitsAtMost - 2 - kRandomDigits - kTemporarySuffix.size();
constexpr int kNameTriesAtMost = 16;

class FileSink : public OutputSink {
 public:
  explicit FileSink(HANDLE file) : m_file(file) {}
  bool boWrite(const char* pBytes, std::size_t size) override {
    while (size != 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
      DWORD written = 0;
      if (::WriteFile(m_file, pBytes, chunk, &written, nullptr) == 0 || written == 0) {
        return false;
      }
      pBytes += written;
      size -= written;
    }
    return true;
  }

 private:
  HANDLE m_file;
};

bool boSeparator(wchar_t unit) {
  return unit == L'\\' || unit == L'/';
}

// The directory part of `path`, with its separator, and the ".NAME." a temporary begins with.
struct TemporaryName {
  std::wstring sDirectory;
  std::wstring sPrefix;
};

TemporaryName temporaryNameGet(const std::wstring& path) {
  std::size_t nameStart = path.size();
  while (nameStart != 0 && !boSeparator(path[nameStart - 1]) && path[nameStart - 1] != L':') {
    --nameStart;
  }
  std::wstring sName = path.substr(nameStart, kTargetNameKeptAtMost);
  // A cut between the two halves of a surrogate pair keeps neither.
  if (sName.size() < path.size() - nameStart && !sName.empty() &&
      str::boHighSurrogate(sName.back())) {
    sName.pop_back();
  }
  return {path.substr(0, nameStart), L"." + sName + L"."};
}

bool boRandomDigits(std::wstring_view sDigits) {
  return sDigits.size() == kRandomDigits &&
         sDigits.find_first_not_of(L"0123456789abcdef") == std::wstring_view::npos;
}

// Removes the temporaries that earlier saves of the same target left behind. One still
// being written is open without sharing, and its deletion fails.
void vStaleTemporariesRemove(const TemporaryName& name) {
  const std::wstring sPattern =
      name.sDirectory + name.sPrefix + L"*" + std::wstring(kTemporarySuffix);
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(sPattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    const std::wstring_view sFound = found.cFileName;
    const std::size_t middle = name.sPrefix.size();
    if (sFound.size() == middle + kRandomDigits + kTemporarySuffix.size() &&
        boRandomDigits(sFound.substr(middle, kRandomDigits)) &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      ::DeleteFileW((name.sDirectory + std::wstring(sFound)).c_str());
    }
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
}

// The new file, removed again unless it was moved over the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const TemporaryName& name) {
    std::random_device random;
    for (int attempt = 0; attempt < kNameTriesAtMost && !m_file.boValid(); ++attempt) {
      const std::uint64_t value = (std::uint64_t{random()} << 32) | random();
      wchar_t digits[kRandomDigits + 1] = {};
      for (std::size_t i = 0; i < kRandomDigits; ++i) {
        digits[i] = L"0123456789abcdef"[(value >> (4 * (kRandomDigits - 1 - i))) & 0xF];
      }
      m_sPath = name.sDirectory + name.sPrefix + digits + std::wstring(kTemporarySuffix);
      m_file.reset(::CreateFileW(m_sPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!m_file.boValid() && ::GetLastError() != ERROR_FILE_EXISTS) {
        break;
      }
    }
    m_boCreated = m_file.boValid();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    m_file.boClose();
    if (m_boCreated && !m_boMoved) {
      ::DeleteFileW(m_sPath.c_str());
    }
  }

  HANDLE handle() const { return m_file.get(); }
  bool boValid() const { return m_file.boValid(); }

  // Flushed and closed, then moved over `target` in one step.
  bool boMove(const std::wstring& target) {
    if (::FlushFileBuffers(m_file.get()) == 0 || !m_file.boClose()) {
      return false;
    }
    m_boMoved = ::MoveFileExW(m_sPath.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    return m_boMoved;
  }

 private:
  std::wstring m_sPath;
  FileHandle m_file{INVALID_HANDLE_VALUE};
  bool m_boCreated = false;
  bool m_boMoved = false;
};

}  // namespace

bool boFileReplace(std::string_view path, const std::function<bool(OutputSink&)>& contentWrite) {
  const std::optional<std::wstring> target = wideNameGet(path);
  if (!target || boSeparator(target->back())) {
    return false;
  }
  // Never a directory, nor a file marked read-only.
  const DWORD attributes = ::GetFileAttributesW(target->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }
  const TemporaryName name = temporaryNameGet(*target);
  vStaleTemporariesRemove(name);
  TemporaryFile temporary(name);
  if (!temporary.boValid()) {
    return false;
  }
  FileSink sink(temporary.handle());
  return contentWrite(sink) && temporary.boMove(*target);
}

}  // namespace kal::definition::xml::details
