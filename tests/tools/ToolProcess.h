// Runs the built kaldef as a child process in a directory of its own, feeding standard
// input and gathering standard output and standard error, and helpers for that directory.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/FileBytes.h"
#include "support/TemporaryDirectory.h"

namespace kal::tools::test {

using kal::test::sFileRead;
using kal::test::vFileWrite;

struct ToolRun {
  int m_exitCode = -1;  // the exit status, or 128 + the signal that ended the tool
  std::string m_sOut;
  std::string m_sErr;
};

struct ToolInput {
  std::string m_stdin{};                    // all of standard input; empty input when not set
  bool m_boStdoutClosed = false;            // the tool starts with standard output closed
  std::optional<rlim_t> m_fileSizeLimit{};  // as `ulimit -f` sets it, in bytes
};

ToolRun toolRun(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                const ToolInput& input = {});

// The tool started in the background, its standard input and error on /dev/null and its
// standard output into `output`, for tests that act on it while it runs.
class ToolChild {
 public:
  ToolChild(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
            const std::filesystem::path& output = "/dev/null");
  ToolChild(const ToolChild&) = delete;
  ToolChild& operator=(const ToolChild&) = delete;
  ~ToolChild();  // kills and reaps a child not waited for

  pid_t pid() const { return m_pid; }
  // Waits for the end: the exit status, or 128 + the signal that ended the tool.
  int wait();

 private:
  pid_t m_pid = -1;
};

// The sample document shipped with the tool.
std::string sSampleBytes();

struct stat fileStatus(const std::filesystem::path& path);

// Table cases print as their names, not as their bytes, in test names and failures.
// A file's cases live in an unnamed namespace: bring this in with `using test::PrintTo;`.
template <class Case>
requires requires(const Case& c) {
  *static_cast<std::ostream*>(nullptr) << c.m_sName;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.m_sName;
}

// A fresh, empty directory for each test, removed afterwards; the tool runs in it.
class KaldefTest : public ::testing::Test {
 protected:
  ToolRun run(const std::vector<std::string>& arguments, const ToolInput& input = {}) const {
    return toolRun(m_directory.pathGet(), arguments, input);
  }
  std::filesystem::path path(std::string_view name) const { return m_directory.pathGet() / name; }
  void vWrite(std::string_view name, std::string_view bytes) const {
    vFileWrite(path(name), bytes);
  }
  std::string sRead(std::string_view name) const { return sFileRead(path(name)); }

  kal::test::TemporaryDirectory m_directory{"kaldef-test-"};
};

}  // namespace kal::tools::test
