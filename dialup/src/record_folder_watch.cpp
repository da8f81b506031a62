#include "dialup/record_folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dialup/descriptor_wait.h"
#include "dialup/link_record.h"
#include "dialup/monotonic_clock.h"

namespace corvane::dialup {
namespace {

// Without a watch, how often `done` is looked at.
constexpr int kNoWatchIntervalMs = 5;

}  // namespace

int WatchRecordFolder(const std::string& dir) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd >= 0 && inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE) < 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

bool DrainWatch(int watch) {
  if (watch < 0) return true;
  bool any = false;
  alignas(inotify_event) char buffer[4096];
  while (read(watch, buffer, sizeof buffer) > 0) any = true;
  return any;
}

bool WaitInRecordFolder(int watch, std::int64_t deadlineNs, const std::function<bool()>& done) {
  for (;;) {
    // Events that came before this look are answered by it.
    DrainWatch(watch);
    if (done()) return true;
    if (MillisecondsUntil(deadlineNs) == 0) return false;
    if (watch >= 0) {
      pollfd p{watch, POLLIN, 0};
      if (PollUntil({&p, 1}, deadlineNs) < 0) return done();
    } else {
      PollUntil({}, std::min(deadlineNs, MonotonicNs() + std::int64_t{kNoWatchIntervalMs} * 1000000));
    }
  }
}

}  // namespace corvane::dialup
