// Runs part of a test in a child process: as an ordinary user where the test
// runs as root (folder permissions do not stop root), and under a time and
// memory limit where a fault would hang or exhaust the machine.
#pragma once
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace corvane::basics_test {

inline constexpr uid_t kNobody = 65534;

// The address sanitizer reserves its shadow memory up front, so a limit on
// the address space stops it from starting; its own allocator limit applies.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

struct ChildLimits {
  bool asNobody = false;   // drop root to nobody first (nothing changes for others)
  unsigned seconds = 10;   // killed after this long
  rlim_t memoryBytes = 0;  // address space limit, 0 for none
};

// The child's exit status from `body`; -1 when it crashed, was killed or
// timed out.
inline int RunInChild(const std::function<int()>& body, ChildLimits limits = {}) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::alarm(limits.seconds);
    if (limits.memoryBytes && !kUnderAddressSanitizer) {
      const struct rlimit memory = {limits.memoryBytes, limits.memoryBytes};
      ::setrlimit(RLIMIT_AS, &memory);
    }
    if (limits.asNobody && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(125);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace corvane::basics_test
