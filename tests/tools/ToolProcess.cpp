#include "ToolProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace kal::tools::test {

namespace {

[[noreturn]] void vSystemFail(const char* sWhat) {
  throw std::system_error(errno, std::generic_category(), sWhat);
}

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
      m_fds[end] = -1;
    }
  }
  std::array<int, 2> m_fds{};
};

// The child: standard streams onto the pipes, into the directory, then the tool.
[[noreturn]] void vChildRun(const std::filesystem::path& directory, const std::vector<char*>& argv,
                            const Pipe& in, const Pipe& out, const Pipe& err, bool boStdoutClosed) {
  if (::dup2(in.m_fds[0], STDIN_FILENO) < 0 || ::dup2(err.m_fds[1], STDERR_FILENO) < 0 ||
      (boStdoutClosed ? ::close(STDOUT_FILENO) : ::dup2(out.m_fds[1], STDOUT_FILENO)) < 0 ||
      ::chdir(directory.c_str()) != 0 || ::signal(SIGPIPE, SIG_DFL) == SIG_ERR) {
    ::_exit(126);
  }
  ::execv(KALDEF_PATH, argv.data());
  ::_exit(127);
}

}  // namespace

ToolRun toolRun(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                const ToolInput& input) {
  std::vector<std::string> words{"kaldef"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  Pipe in;
  Pipe out;
  Pipe err;
  const pid_t child = ::fork();
  if (child < 0) {
    vSystemFail("fork");
  }
  if (child == 0) {
    vChildRun(directory, argv, in, out, err, input.m_boStdoutClosed);
  }
  in.vClose(0);
  out.vClose(1);
  err.vClose(1);

  // Feeds standard input while draining both outputs, so that no pipe fills up and
  // stalls the tool; a tool that stops reading early closes its end (EPIPE, ignored).
  ::signal(SIGPIPE, SIG_IGN);
  ToolRun result;
  std::string_view pending = input.m_stdin;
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
      const ssize_t received = ::read(sources[i].first->m_fds[0], block, sizeof block);
      if (received > 0) {
        sources[i].second->append(block, static_cast<std::size_t>(received));
      } else {
        sources[i].first->vClose(0);
      }
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      vSystemFail("waitpid");
    }
  }
  result.m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string sSampleBytes() {
  return sFileRead(KALDEF_SAMPLE);
}

std::string sFileRead(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot open " + path.string());
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return std::move(bytes).str();
}

void vFileWrite(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

struct stat fileStatus(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    vSystemFail("stat");
  }
  return status;
}

KaldefTest::KaldefTest() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kaldef-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    vSystemFail("mkdtemp");
  }
  m_directory = pattern;
}

KaldefTest::~KaldefTest() {
  std::error_code ignored;
  std::filesystem::remove_all(m_directory, ignored);
}

}  // namespace kal::tools::test
