// The system's side of an atomic save on Windows (ReplacementFiles.h), through the wide
// (UTF-16) file functions. The new content goes to ".NAME.<random>.tmp" beside the target, opened
// with no sharing, so that no other process reads it half written and the next save of the same
// target removes those that saves killed before their move left behind, and never one that is being
// written (it cannot be deleted while open). The file is flushed (FlushFileBuffers) and moved over
// the target in one step (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
//
// Names are the host's UTF-8, used through their UTF-16 form. The target is the name given:
// a symbolic link there is replaced, not followed. The new file gets the directory's default
// security and normal attributes; a read-only target or a directory is refused.
#include "../ReplacementFiles.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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

// Creates the new file under a random name; an invalid handle on failure. DELETE access
// lets vTemporaryRemove mark it for deletion through the handle, since no other opener
// may delete it while it is open.
HANDLE temporaryCreate(const TemporaryName& name, std::wstring& sPath) {
  std::random_device random;
  for (int attempt = 0; attempt < kNameTriesAtMost; ++attempt) {
    const std::uint64_t value = (std::uint64_t{random()} << 32) | random();
    wchar_t digits[kRandomDigits + 1] = {};
    for (std::size_t i = 0; i < kRandomDigits; ++i) {
      digits[i] = L"0123456789abcdef"[(value >> (4 * (kRandomDigits - 1 - i))) & 0xF];
    }
    sPath = name.sDirectory + name.sPrefix + digits + std::wstring(kTemporarySuffix);
    const HANDLE file = ::CreateFileW(sPath.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
      return file;
    }
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// The target's name, and the temporary, open without sharing while it has its name.
struct ReplacementFiles {
  std::wstring sTarget;
  std::wstring sTemporaryPath;
  std::string sTemporaryName;  // UTF-8, as the caller names files
  FileHandle file{INVALID_HANDLE_VALUE};
};

// Closes and removes a temporary that was made.
struct TemporaryDiscard {
  void operator()(ReplacementFiles* pFiles) const noexcept {
    vReplacementFilesClose(pFiles, false);
  }
};

ReplacementFiles* replacementFilesOpen(std::string_view path) {
  const std::optional<std::wstring> target = wideNameGet(path);
  if (!target || boSeparator(target->back())) {
    ::SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  // Never a directory, nor a file marked read-only.
  const DWORD attributes = ::GetFileAttributesW(target->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto pFiles = std::make_unique<ReplacementFiles>();
  pFiles->sTarget = *target;
  const TemporaryName name = temporaryNameGet(pFiles->sTarget);
  vStaleTemporariesRemove(name);
  pFiles->file.reset(temporaryCreate(name, pFiles->sTemporaryPath));
  if (!pFiles->file.boValid()) {
    return nullptr;
  }
  // The temporary exists: an exception from here on removes it again.
  std::unique_ptr<ReplacementFiles, TemporaryDiscard> pMade(pFiles.release());
  pMade->sTemporaryName =
      sNarrowNameGet(std::wstring_view(pMade->sTemporaryPath).substr(name.sDirectory.size()));
  return pMade.release();
}

// A file open without sharing cannot be deleted: it is closed first.
void vReplacementFilesClose(ReplacementFiles* pFiles, bool boCommitted) noexcept {
  const DWORD savedError = ::GetLastError();
  pFiles->file.boClose();
  if (!boCommitted) {
    ::DeleteFileW(pFiles->sTemporaryPath.c_str());
  }
  delete pFiles;
  ::SetLastError(savedError);
}

const std::string& replacementTemporaryNameGet(const ReplacementFiles& files) {
  return files.sTemporaryName;
}

std::size_t replacementBytesWrite(ReplacementFiles& files, std::string_view bytes) {
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
  DWORD written = 0;
  return ::WriteFile(files.file.get(), bytes.data(), chunk, &written, nullptr) != 0 ? written : 0;
}

// Flushed and closed, then moved over the target in one step.
bool boReplacementCommit(ReplacementFiles& files, FileReplacement::Existing existing) {
  const DWORD flags =
      MOVEFILE_WRITE_THROUGH |
      (existing == FileReplacement::Existing::kReplace ? MOVEFILE_REPLACE_EXISTING : 0);
  return ::FlushFileBuffers(files.file.get()) != 0 && files.file.boClose() &&
         ::MoveFileExW(files.sTemporaryPath.c_str(), files.sTarget.c_str(), flags) != 0;
}

// Marks the open file for deletion: it goes when its handle is closed, at the latest when
// the process ends.
void vReplacementTemporaryRemove(const ReplacementFiles& files) noexcept {
  if (files.file.boValid()) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(files.file.get(), FileDispositionInfo, &disposition,
                                 sizeof disposition);
  }
}

}  // namespace kal::definition::xml::details
