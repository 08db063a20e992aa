/*
 * Claims a randomly named directory under the system's temporary one, keeps its path for the
 * object's lifetime and removes the tree at the end. A separate function lists a directory's
 * entries in a stable order.
 */
#include "support/TemporaryDirectory.h"

#include <algorithm>
#include <random>
#include <system_error>

namespace kal::test {

namespace {

constexpr int kAttempts = 100;

}  // namespace

TemporaryDirectory::TemporaryDirectory(const std::filesystem::path& prefix) {
  const std::filesystem::path parent = std::filesystem::temp_directory_path();
  std::random_device random;
  std::error_code error;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::filesystem::path name = prefix;
    for (int letter = 0; letter < 8; ++letter) {
      name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    }
    const std::filesystem::path candidate = parent / name;
    // False, without an error, when the name is taken: another one is tried.
    if (std::filesystem::create_directory(candidate, error)) {
      // Replaces the whole mode, so group and others lose whatever access the creation gave them.
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
      if (!error) {
        m_path = candidate;
        return;
      }
      // A code of its own, so that the cleanup does not overwrite the permissions error reported
      // below.
      std::error_code ignored;
      std::filesystem::remove(candidate, ignored);
    }
    if (error) {
      break;
    }
  }
  // When error is clear here, every attempt met a taken name, hence file_exists.
  throw std::filesystem::filesystem_error(
      "cannot make a temporary directory", parent / prefix,
      error ? error : std::make_error_code(std::errc::file_exists));
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> directoryNamesGet(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::u8string sName = entry.path().filename().u8string();
    names.emplace_back(sName.begin(), sName.end());
  }
  // Directory iteration has no specified order, so sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kal::test
