#include "dialup/record_folder_watch.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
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

LinkFolderWatch::LinkFolderWatch(int folderWatch)
    : folder_(folderWatch), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), both_(epoll_create1(EPOLL_CLOEXEC)) {
  for (int fd : {wake_, folder_}) {
    epoll_event interest{};
    interest.events = EPOLLIN;
    interest.data.fd = fd;
    if (both_ >= 0 && fd >= 0 && epoll_ctl(both_, EPOLL_CTL_ADD, fd, &interest) != 0) {
      close(both_);
      both_ = -1;
    }
  }
}

LinkFolderWatch::~LinkFolderWatch() {
  for (int fd : {both_, wake_, folder_}) {
    if (fd >= 0) close(fd);
  }
}

void LinkFolderWatch::WakeWaiters() const {
  if (wake_ >= 0) (void)!eventfd_write(wake_, 1);
}

LinkFolderWatch::Waited LinkFolderWatch::Wait(std::int64_t deadlineNs) const {
  bool woken = false, changed = false;
  int ready = 0;
  if (both_ >= 0) {
    epoll_event events[2];
    ready = EpollUntil(both_, events, deadlineNs);
    for (int i = 0; i < ready; ++i) (events[i].data.fd == wake_ ? woken : changed) = true;
  } else {
    pollfd fds[2] = {{wake_, POLLIN, 0}, {folder_, POLLIN, 0}};
    ready = PollUntil(fds, deadlineNs);
    woken = fds[0].revents != 0;
    changed = fds[1].revents != 0;
  }
  if (woken) return Waited::WokenUp;
  return ready == 0 && folder_ >= 0 && !changed ? Waited::Quiet : Waited::MaybeChanged;
}

}  // namespace corvane::dialup
