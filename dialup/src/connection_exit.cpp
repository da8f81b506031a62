#include "dialup/connection_exit.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "dialup/descriptor_wait.h"
#include "dialup/link_record.h"
#include "dialup/monotonic_clock.h"
#include "dialup/record_folder_watch.h"

namespace corvane::dialup {
namespace {

// Through syscall(): glibc wraps these only from 2.36 on.
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int SendThroughPidfd(int pidfd, int sig) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

// Waits for `fd` to become readable; false on time-out.
bool PollReadable(int fd, std::int64_t deadlineNs) {
  pollfd p{fd, POLLIN, 0};
  return PollUntil({&p, 1}, deadlineNs) > 0;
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
// on the folder.
bool ConnectionExit::WaitForLockRelease(int waitMs) {
  const int watch = WatchRecordFolder(dir_);
  const bool released = WaitInRecordFolder(watch, MonotonicNs() + std::int64_t{waitMs} * 1000000,
                                           [&] { return !ConnectionProcessAlive(dir_, entry_); });
  if (watch >= 0) close(watch);
  return released;
}

}  // namespace corvane::dialup
