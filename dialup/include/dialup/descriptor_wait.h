// The one way the dial-up code waits on descriptors: poll() until something
// is ready or a deadline passes. A signal that interrupts the wait does not
// end it, and the time left is taken again from the clock each round, so an
// interrupted wait neither ends early nor runs past its deadline.
#pragma once
#include <poll.h>
#include <sys/epoll.h>

#include <cstdint>
#include <span>
#include <vector>

namespace corvane::dialup {

// No deadline: wait until a descriptor is ready.
inline constexpr std::int64_t kNoDeadline = -1;

// Waits for the events `fds` ask for, until `deadlineNs` (MonotonicNs time,
// or kNoDeadline). poll()'s answer: the number of descriptors with events
// (their revents set), 0 when the deadline passed first, -1 with errno on a
// failure other than EINTR. With no descriptors it sleeps until the deadline.
int PollUntil(std::span<pollfd> fds, std::int64_t deadlineNs);

// The same for descriptors registered once in an epoll instance, for a wait
// made again and again on the same few: the kernel then adds and removes no
// waiter at each call, which poll() does for every descriptor. Fills `ready`
// and returns how many it holds, 0 when the deadline passed first, -1 with
// errno on a failure other than EINTR.
int EpollUntil(int epollFd, std::span<epoll_event> ready, std::int64_t deadlineNs);

// PollUntil for a loop that waits again and again on the same descriptors,
// with the same answer: the descriptors stay registered in an epoll
// instance between waits and only a changed set of events is told to the
// kernel. Where epoll cannot be had, it waits with PollUntil.
class RepeatedWait {
 public:
  RepeatedWait();
  ~RepeatedWait();
  RepeatedWait(const RepeatedWait&) = delete;
  RepeatedWait& operator=(const RepeatedWait&) = delete;

  // At most kMostDescriptors.
  int Wait(std::span<pollfd> fds, std::int64_t deadlineNs);
  static constexpr std::size_t kMostDescriptors = 8;

 private:
  bool Register(std::span<const pollfd> fds);

  int epollFd_ = -1;
  std::vector<pollfd> registered_;  // as the kernel was last told
};

}  // namespace corvane::dialup
