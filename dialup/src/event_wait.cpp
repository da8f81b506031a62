/*
 * Waits on a line descriptor while watching a signalfd that turns SIGTERM, SIGINT and SIGHUP into
 * a readable stop descriptor, and names who sent the stop.
 */
#include "dialup/event_wait.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dialup/descriptor_wait.h"
#include "dialup/monotonic_clock.h"
#include "dialup/process_facts.h"

namespace corvane::dialup {

int OpenStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  // The signals are blocked so they are no longer delivered the usual way and arrive only through
  // the descriptor.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

WaitResult WaitReadable(int fd, int stopFd, std::int64_t deadlineNs) {
  for (;;) {
    // A deadline of 0 means none, and a deadline already passed returns before polling.
    if (deadlineNs != 0 && MonotonicNs() >= deadlineNs) return WaitResult::TimedOut;
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN, 0}};
    int n = PollUntil(fds, deadlineNs != 0 ? deadlineNs : kNoDeadline);
    if (n < 0) return WaitResult::Failed;
    // The stop is checked first, so it wins when both descriptors are ready.
    if (fds[0].revents & POLLIN) return WaitResult::Stopped;
    if (fds[1].revents & POLLIN) return WaitResult::Ready;
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return WaitResult::Failed;
  }
}

bool StopRequested(int stopFd) {
  pollfd fd{stopFd, POLLIN, 0};
  // This polls without waiting and reads nothing, so the stop stays pending for StopSender.
  return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

std::string StopSender(int stopFd) {
  signalfd_siginfo info{};
  ssize_t n;
  while ((n = read(stopFd, &info, sizeof info)) < 0 && errno == EINTR) {
  }
  // When nothing is pending or the read is short, the result is an empty string.
  if (n != static_cast<ssize_t>(sizeof info)) return {};
  const auto pid = static_cast<pid_t>(info.ssi_pid);
  // Sent by the kernel (a terminal that went away), not by a process.
  if (pid == 0) {
    const char* name = sigabbrev_np(static_cast<int>(info.ssi_signo));
    return std::string("the system (SIG") + (name ? name : "?") + ")";
  }
  return ProgramName(pid) + " (pid " + std::to_string(pid) + ", user " +
         UserName(static_cast<uid_t>(info.ssi_uid)) + ")";
}

}  // namespace corvane::dialup
