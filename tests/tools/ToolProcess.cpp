/*
 * Forks and runs the tool in two ways. One run feeds it input and gathers both outputs through
 * three pipes until the parent has closed its ends, then reaps it and returns the texts with the
 * exit code. The other leaves it running, and its destructor kills and reaps it if nobody waited.
 * Both children share the last step into the directory and the program. Failures in the parent
 * throw; setup failures in the child show as exit code 126 or 127.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace kal::tools::test {

namespace {

// errno is read here, so no other call may come between the failing one and this.
[[noreturn]] void vSystemFail(const char* sWhat) {
  throw std::system_error(errno, std::generic_category(), sWhat);
}

// Both ends close on exec, so the tool keeps only the dup2 copies. Otherwise it would hold the
// write end of its own standard input and never see its end.
struct Pipe {
  Pipe() {
    if (::pipe2(m_fds.data(), O_CLOEXEC) != 0) {
      vSystemFail("pipe2");
    }
  }
  ~Pipe() {
    vClose(0);
    vClose(1);
  }
  void vClose(int end) {
    if (m_fds[end] >= 0) {
      ::close(m_fds[end]);
      // -1 turns a second close into a no-op and makes poll skip this end.
      m_fds[end] = -1;
    }
  }
  std::array<int, 2> m_fds{};
};

struct Arguments {
  explicit Arguments(const std::vector<std::string>& arguments) : m_words{"kaldef"} {
    m_words.insert(m_words.end(), arguments.begin(), arguments.end());
    // Pointers are taken after the last insert, since a growing vector would move the strings;
    // m_words must not change afterwards.
    for (std::string& word : m_words) {
      m_argv.push_back(word.data());
    }
    m_argv.push_back(nullptr);
  }
  std::vector<std::string> m_words;
  std::vector<char*> m_argv;
};

// The child, once its standard streams are in place: into the directory, then the tool.
[[noreturn]] void vToolExec(const std::filesystem::path& directory, const Arguments& arguments,
                            const std::optional<rlim_t>& fileSizeLimit) {
  const rlimit limit{fileSizeLimit.value_or(0), fileSizeLimit.value_or(0)};
  // An ignored SIGPIPE survives exec, and toolRun ignores it in the parent, so a later child has
  // to restore the default.
  if (::chdir(directory.c_str()) != 0 || ::signal(SIGPIPE, SIG_DFL) == SIG_ERR ||
      (fileSizeLimit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)) {
    ::_exit(126);
  }
  ::execv(KALDEF_PATH, arguments.m_argv.data());
  ::_exit(127);
}

// The child: standard streams onto the pipes, then the tool.
[[noreturn]] void vChildRun(const std::filesystem::path& directory, const Arguments& arguments,
                            const Pipe& in, const Pipe& out, const Pipe& err,
                            const ToolInput& input) {
  if (::dup2(in.m_fds[0], STDIN_FILENO) < 0 || ::dup2(err.m_fds[1], STDERR_FILENO) < 0 ||
      (input.m_boStdoutClosed ? ::close(STDOUT_FILENO) : ::dup2(out.m_fds[1], STDOUT_FILENO)) < 0) {
    ::_exit(126);
  }
  vToolExec(directory, arguments, input.m_fileSizeLimit);
}

int statusWait(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      vSystemFail("waitpid");
    }
  }
  // Exit status 3 gives 3; death by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ToolRun toolRun(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                const ToolInput& input) {
  const Arguments argv(arguments);
  Pipe in;
  Pipe out;
  Pipe err;
  const pid_t child = ::fork();
  if (child < 0) {
    vSystemFail("fork");
  }
  if (child == 0) {
    vChildRun(directory, argv, in, out, err, input);
  }
  // While the parent keeps a write end open, reading that output never reaches its end.
  in.vClose(0);
  out.vClose(1);
  err.vClose(1);

  // Feeds standard input while draining both outputs, so that no pipe fills up and
  // stalls the tool; a tool that stops reading early closes its end (EPIPE, ignored).
  ::signal(SIGPIPE, SIG_IGN);
  ToolRun result;
  std::string_view pending = input.m_stdin;
  // With nothing to write, closing at once lets the tool read end of input.
  if (pending.empty()) {
    in.vClose(1);
  }
  for (;;) {
    std::array<pollfd, 3> watched{
        {{in.m_fds[1], POLLOUT, 0}, {out.m_fds[0], POLLIN, 0}, {err.m_fds[0], POLLIN, 0}}};
    if (watched[0].fd < 0 && watched[1].fd < 0 && watched[2].fd < 0) {
      break;
    }
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      vSystemFail("poll");
    }
    // POLLERR counts too: the write then fails and the end is closed.
    if (watched[0].revents != 0) {
      const ssize_t written = ::write(in.m_fds[1], pending.data(), pending.size());
      if (written > 0) {
        pending.remove_prefix(static_cast<std::size_t>(written));
      }
      if (written <= 0 || pending.empty()) {
        in.vClose(1);
      }
    }
    const std::array<std::pair<Pipe*, std::string*>, 2> sources{
        {{&out, &result.m_sOut}, {&err, &result.m_sErr}}};
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (watched[i + 1].revents == 0) {
        continue;
      }
      char block[65536];
      // A hang-up also leads here; a read of 0 bytes marks the end of that output.
      const ssize_t received = ::read(sources[i].first->m_fds[0], block, sizeof block);
      if (received > 0) {
        sources[i].second->append(block, static_cast<std::size_t>(received));
      } else {
        sources[i].first->vClose(0);
      }
    }
  }
  result.m_exitCode = statusWait(child);
  return result;
}

ToolChild::ToolChild(const std::filesystem::path& directory,
                     const std::vector<std::string>& arguments,
                     const std::filesystem::path& output) {
  const Arguments argv(arguments);
  m_pid = ::fork();
  if (m_pid < 0) {
    vSystemFail("fork");
  }
  if (m_pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (null < 0 || out < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(null, STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    vToolExec(directory, argv, std::nullopt);
  }
}

ToolChild::~ToolChild() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    static_cast<void>(statusWait(m_pid));
  }
}

int ToolChild::wait() {
  const int status = statusWait(m_pid);
  // The pid is reaped and may be reused, so the destructor must not signal it.
  m_pid = -1;
  return status;
}

std::string sSampleBytes() {
  return sFileRead(KALDEF_SAMPLE);
}

struct stat fileStatus(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    vSystemFail("stat");
  }
  return status;
}

}  // namespace kal::tools::test
