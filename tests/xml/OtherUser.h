// Parts of a test run as another user, in a child process, so that the test process
// keeps its own ids. Only root may change to another user: tests that need two users
// skip otherwise. The ids need no entry in /etc/passwd or /etc/group.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace kal::definition::test {

struct User {
  uid_t uid;
  gid_t gid;
};

constexpr User kRoot{0, 0};
constexpr User kSaver{2001, 2001};
constexpr User kOtherUser{2002, 2002};

inline bool boRoot() {
  return ::geteuid() == 0;
}

// The user a test runs as when it must not be privileged: kSaver under root (whom no
// mode keeps out), the test's own user otherwise.
inline User unprivilegedUser() {
  return boRoot() ? kSaver : User{::geteuid(), ::getegid()};
}

// What `work` returns when run in a child process as `user`, with no supplementary
// groups; none when the child could not take the user's ids, threw or did not end
// normally. REQUIRES: the test runs as root, or `user` is its own user.
inline std::optional<bool> resultAs(User user, const std::function<bool()>& work) {
  enum Ending { kTrue, kFalse, kNotSwitched, kThrew };
  const pid_t child = ::fork();
  if (child == 0) {
    int ending = kNotSwitched;
    const bool boSameUser = ::geteuid() == user.uid && ::getegid() == user.gid;
    if (boSameUser ||
        (::setgroups(1, &user.gid) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
         ::setresuid(user.uid, user.uid, user.uid) == 0)) {
      try {
        ending = work() ? kTrue : kFalse;
      } catch (...) {
        ending = kThrew;
      }
    }
    ::_exit(ending);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) > kFalse) {
    return std::nullopt;
  }
  return WEXITSTATUS(status) == kTrue;
}

}  // namespace kal::definition::test
