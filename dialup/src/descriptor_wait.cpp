/*
 * Waits on descriptors until a monotonic deadline and retries after signal interruptions.
 * RepeatedWait keeps an epoll set that mirrors the previous call's pollfd list, so a loop waiting
 * on the same descriptors changes only what differs. It falls back to poll() when epoll cannot be
 * used.
 */
#include "dialup/descriptor_wait.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dialup/monotonic_clock.h"

namespace corvane::dialup {

int PollUntil(std::span<pollfd> fds, std::int64_t deadlineNs) {
  for (;;) {
    // The time-out is recomputed on each retry, so an interruption does not extend the wait;
    // kNoDeadline waits without limit.
    const int timeoutMs = deadlineNs == kNoDeadline ? -1 : MillisecondsUntil(deadlineNs);
    const int ready = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs);
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

int EpollUntil(int epollFd, std::span<epoll_event> ready, std::int64_t deadlineNs) {
  for (;;) {
    const int timeoutMs = deadlineNs == kNoDeadline ? -1 : MillisecondsUntil(deadlineNs);
    const int n = epoll_wait(epollFd, ready.data(), static_cast<int>(ready.size()), timeoutMs);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// poll() and epoll speak of events with the same bits.
static_assert(POLLIN == EPOLLIN && POLLOUT == EPOLLOUT && POLLERR == EPOLLERR && POLLHUP == EPOLLHUP &&
              POLLPRI == EPOLLPRI);

RepeatedWait::RepeatedWait() : epollFd_(epoll_create1(EPOLL_CLOEXEC)) {}

RepeatedWait::~RepeatedWait() {
  if (epollFd_ >= 0) close(epollFd_);
}

int RepeatedWait::Wait(std::span<pollfd> fds, std::int64_t deadlineNs) {
  // poll() is used when epoll could not be created, when the list is longer than the fixed buffer,
  // or when registration fails.
  if (epollFd_ < 0 || fds.size() > kMostDescriptors || !Register(fds)) return PollUntil(fds, deadlineNs);
  epoll_event ready[kMostDescriptors];
  const int n = EpollUntil(epollFd_, std::span(ready, fds.size()), deadlineNs);
  if (n < 0) return n;
  for (pollfd& f : fds) f.revents = 0;
  // data.u32 holds the slot index, so events go back to the matching pollfd; slots that are not
  // reported keep revents 0.
  for (int i = 0; i < n; ++i) fds[ready[i].data.u32].revents = static_cast<short>(ready[i].events);
  return n;
}

// Tells the kernel what changed since the last wait. A descriptor epoll
// refuses (a regular file, say) sends this and every later wait to poll().
bool RepeatedWait::Register(std::span<const pollfd> fds) {
  for (std::size_t i = 0; i < fds.size(); ++i) {
    epoll_event wanted{};
    // The value goes through unsigned short so that a high event bit does not sign-extend into the
    // upper bits.
    wanted.events = static_cast<std::uint32_t>(static_cast<unsigned short>(fds[i].events));
    wanted.data.u32 = static_cast<std::uint32_t>(i);
    int failed = 0;
    // A new slot is added; a known slot with another descriptor is removed and re-added; the same
    // descriptor with other events is modified; an unchanged slot makes no call.
    if (i >= registered_.size()) {
      failed = epoll_ctl(epollFd_, EPOLL_CTL_ADD, fds[i].fd, &wanted);
    } else if (registered_[i].fd != fds[i].fd) {
      epoll_ctl(epollFd_, EPOLL_CTL_DEL, registered_[i].fd, nullptr);
      failed = epoll_ctl(epollFd_, EPOLL_CTL_ADD, fds[i].fd, &wanted);
    } else if (registered_[i].events != fds[i].events) {
      failed = epoll_ctl(epollFd_, EPOLL_CTL_MOD, fds[i].fd, &wanted);
    }
    if (failed != 0) {
      close(epollFd_);
      epollFd_ = -1;
      return false;
    }
  }
  // Slots past the end of the new list are removed.
  for (std::size_t i = fds.size(); i < registered_.size(); ++i)
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, registered_[i].fd, nullptr);
  registered_.assign(fds.begin(), fds.end());
  return true;
}

}  // namespace corvane::dialup
