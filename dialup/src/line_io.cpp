/*
 * Writes a whole byte string to a line descriptor, resuming after partial writes and EINTR. When
 * the write cannot go on, it waits for room, a stop request or the deadline. It returns 0 or a RAS
 * error code.
 */
#include "dialup/line_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "dialup/descriptor_wait.h"
#include "dialup/event_wait.h"
#include "dialup/monotonic_clock.h"
#include "win32/ras.h"

namespace corvane::dialup {

DWORD SendToLine(int lineFd, int stopFd, const std::string& bytes, std::int64_t deadlineNs) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(lineFd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write or EAGAIN falls through to the stop, deadline and wait checks.
    if (n < 0 && errno != EAGAIN) return ERROR_PORT_DISCONNECTED;
    if (StopRequested(stopFd)) return ERROR_USER_DISCONNECTION;
    if (MonotonicNs() >= deadlineNs) return ERROR_NO_ANSWER;
    // The line's output queue is full (flow control held it): wait for room.
    pollfd p[2] = {{lineFd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
    // The poll result is not looked at: the loop retries the write and then checks stop and
    // deadline again.
    PollUntil(p, deadlineNs);
  }
  return 0;
}

}  // namespace corvane::dialup
