// The end of one running connection process, for a hang-up that must know
// when the link is really down.
#pragma once
#include <sys/types.h>

#include <string>

namespace corvane::dialup {

class ConnectionExit {
 public:
  // The connection process `pid` that holds `entry`'s lock in `dir`.
  ConnectionExit(const std::string& dir, const std::string& entry, pid_t pid);
  ~ConnectionExit();
  ConnectionExit(const ConnectionExit&) = delete;
  ConnectionExit& operator=(const ConnectionExit&) = delete;

  // Sends `sig` to that very process, never to one that took its number
  // after it ended (unless the kernel lacks pidfds).
  void Signal(int sig);

  // True once the process has ended (or had ended already); false when it
  // still runs after `waitMs`.
  bool WaitUntilGone(int waitMs);

 private:
  bool WaitForLockRelease(int waitMs);

  std::string dir_;
  std::string entry_;
  pid_t pid_;
  int pidfd_ = -1;
  bool gone_ = false;
};

}  // namespace corvane::dialup
