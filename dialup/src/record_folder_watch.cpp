/*
 * Watches the link record folder with inotify so that waits end soon after a state or lock file
 * changes. WaitInRecordFolder drains old events, asks the caller's condition, then sleeps until an
 * event or the deadline; when no watch could be made it looks again every 5 ms. LinkFolderWatch
 * puts the folder watch and an eventfd in one epoll set, so Wait ends on a WakeWaiters call or on
 * a folder event. Drain tells whether any drained event concerns this entry's state or lock file.
 * The object closes the folder descriptor it was given along with its own two.
 */
#include "dialup/record_folder_watch.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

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
  // If the watch cannot be added, the descriptor is closed and -1 is returned, which the wait
  // functions treat as having no watch.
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
    // The deadline is checked after done(), so a condition met right at the deadline still counts.
    if (MillisecondsUntil(deadlineNs) == 0) return false;
    if (watch >= 0) {
      pollfd p{watch, POLLIN, 0};
      // When the poll fails, the caller's condition alone decides the result.
      if (PollUntil({&p, 1}, deadlineNs) < 0) return done();
    } else {
      // With no watch, sleeps at most 5 ms, or less when the deadline is nearer, then looks again.
      PollUntil({}, std::min(deadlineNs, MonotonicNs() + std::int64_t{kNoWatchIntervalMs} * 1000000));
    }
  }
}

namespace {

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool Concerns(const inotify_event& event, std::string_view stateName, std::string_view lockName) {
  // A lost event or a watch that is gone could have been anything.
  if ((event.mask & (IN_Q_OVERFLOW | IN_IGNORED)) || event.len == 0) return true;
  // strnlen is used because inotify pads the name with NULs up to len bytes.
  const std::string_view name(event.name, strnlen(event.name, event.len));
  return name == stateName || name == lockName;
}

}  // namespace

LinkFolderWatch::LinkFolderWatch(int folderWatch, const std::string& dir, const std::string& entry)
    : folder_(folderWatch),
      stateName_(FileName(StatePath(dir, entry))),
      lockName_(FileName(LockPath(dir, entry))),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      both_(epoll_create1(EPOLL_CLOEXEC)) {
  for (int fd : {wake_, folder_}) {
    epoll_event interest{};
    interest.events = EPOLLIN;
    interest.data.fd = fd;
    // If either descriptor cannot be added, the epoll set is dropped and Wait falls back to poll
    // on both descriptors.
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

bool LinkFolderWatch::Drain() const {
  if (folder_ < 0) return true;
  bool concerned = false;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(folder_, buffer, sizeof buffer)) > 0;) {
    for (const char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      concerned = concerned || Concerns(*event, stateName_, lockName_);
      // Each record is the fixed header followed by len name bytes, so a len of 16 advances 16
      // bytes past the header.
      at += sizeof(inotify_event) + event->len;
    }
  }
  return concerned;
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
  // The result is Quiet only when a real watch saw nothing before the deadline. With no watch, or
  // on a wait error, a change cannot be ruled out.
  return ready == 0 && folder_ >= 0 && !changed ? Waited::Quiet : Waited::MaybeChanged;
}

}  // namespace corvane::dialup
