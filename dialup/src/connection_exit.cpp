#include "dialup/connection_exit.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "dialup/link_record.h"

namespace corvane::dialup {
namespace {

// Where neither a pidfd nor inotify can be had, the lock is looked at this
// often while waiting.
constexpr int kFallbackIntervalMs = 5;

// Through syscall(): glibc wraps these only from 2.36 on.
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int SendThroughPidfd(int pidfd, int sig) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

// Waits for `fd` to become readable, through interruptions; false on time-out.
bool PollReadable(int fd, std::int64_t deadlineNs) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int n = poll(&p, 1, MillisecondsUntil(deadlineNs));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

}  // namespace

ConnectionExit::ConnectionExit(const std::string& dir, const std::string& entry, pid_t pid)
    : dir_(dir), entry_(entry), pid_(pid) {
  pidfd_ = OpenPidfd(pid);
  if (pidfd_ < 0) {
    gone_ = errno == ESRCH;
    return;
  }
  // The number may have passed to another process between the caller's
  // look at the record and the open: only the lock holder named in the
  // record is ours to end.
  auto r = ReadRecord(dir, entry);
  if (!r || r->pid != pid || !ConnectionProcessAlive(dir, entry)) gone_ = true;
}

ConnectionExit::~ConnectionExit() {
  if (pidfd_ >= 0) close(pidfd_);
}

void ConnectionExit::Signal(int sig) {
  if (gone_) return;
  if (pidfd_ >= 0) {
    SendThroughPidfd(pidfd_, sig);
  } else {
    kill(pid_, sig);
  }
}

bool ConnectionExit::WaitUntilGone(int waitMs) {
  if (gone_) return true;
  // A pidfd becomes readable when its process ends.
  if (pidfd_ >= 0) gone_ = PollReadable(pidfd_, MonotonicNs() + std::int64_t{waitMs} * 1000000);
  else gone_ = WaitForLockRelease(waitMs);
  return gone_;
}

// Kernels before 5.3 have no pidfd (and some sandboxes refuse it): the
// process's end shows as the close of its lock file, which inotify reports
// on the folder. Without inotify either (its per-user limit reached) the
// lock is looked at on an interval.
bool ConnectionExit::WaitForLockRelease(int waitMs) {
  std::int64_t deadline = MonotonicNs() + std::int64_t{waitMs} * 1000000;
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch >= 0 && inotify_add_watch(watch, dir_.c_str(), IN_CLOSE_WRITE | IN_DELETE) < 0) {
    close(watch);
    watch = -1;
  }
  bool released = false;
  for (;;) {
    if (!ConnectionProcessAlive(dir_, entry_)) {
      released = true;
      break;
    }
    if (MillisecondsUntil(deadline) == 0) break;
    if (watch >= 0) {
      PollReadable(watch, deadline);
      char buffer[4096];
      while (read(watch, buffer, sizeof buffer) > 0) {
      }
    } else {
      poll(nullptr, 0, std::min(kFallbackIntervalMs, MillisecondsUntil(deadline)));
    }
  }
  if (watch >= 0) close(watch);
  return released;
}

}  // namespace corvane::dialup
