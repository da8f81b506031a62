#include "dialup/descriptor_wait.h"

#include <cerrno>

#include "dialup/monotonic_clock.h"

namespace corvane::dialup {

int PollUntil(std::span<pollfd> fds, std::int64_t deadlineNs) {
  for (;;) {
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

}  // namespace corvane::dialup
