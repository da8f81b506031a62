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

}  // namespace corvane::dialup
