/*
 * Runs a chat script over the serial line: each step waits for its expected text, then sends its
 * reply, and the wait and the send each get their own full time-out. Failures come back as error
 * codes, with a sentence in problem when the step timed out or the line was lost.
 */
#include "dialup/chat_dialogue.h"

#include <unistd.h>

#include <cerrno>

#include "dialup/event_wait.h"
#include "dialup/expect_matcher.h"
#include "dialup/line_io.h"
#include "dialup/link_record.h"
#include "dialup/monotonic_clock.h"
#include "dialup/printable_text.h"
#include "win32/ras.h"

namespace corvane::dialup {
namespace {

// Reads one byte at a time, so that nothing after the text is taken from
// the line.
DWORD Expect(int lineFd, int stopFd, ExpectMatcher& matcher, std::int64_t deadline) {
  for (;;) {
    // A stop, a time-out and a failed wait become the user-disconnect, time-out and
    // port-disconnected codes that RunChat reports.
    switch (WaitReadable(lineFd, stopFd, deadline)) {
      case WaitResult::Stopped: return ERROR_USER_DISCONNECTION;
      case WaitResult::TimedOut: return ERROR_REQUEST_TIMEOUT;
      case WaitResult::Failed: return ERROR_PORT_DISCONNECTED;
      case WaitResult::Ready: break;
    }
    char byte;
    ssize_t n = read(lineFd, &byte, 1);
    // End of file or a read error means the line is gone; EAGAIN and EINTR just wait again.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return ERROR_PORT_DISCONNECTED;
    if (n < 0) continue;
    if (matcher.Feed(std::string_view(&byte, 1))) return 0;
  }
}

}  // namespace

DWORD RunChat(int lineFd, int stopFd, const std::vector<ChatStep>& steps, unsigned timeoutSeconds,
              std::string& problem, const std::function<void(const std::string&)>& transcript) {
  // Seconds are converted to nanoseconds, and each expect and each send measures this from its own
  // start.
  const std::int64_t timeout = std::int64_t{timeoutSeconds} * 1000000000;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ChatStep& step = steps[i];
    // The steps are numbered as in the phonebook: a leading send0 has no wait.
    const std::size_t number = steps.front().expect.empty() ? i : i + 1;
    ExpectMatcher matcher(step.expect);
    DWORD error = step.expect.empty() ? 0 : Expect(lineFd, stopFd, matcher, MonotonicNs() + timeout);
    std::string which = "expect" + std::to_string(number) + " '" + PrintableText(step.expect) + "'";
    // The time-out sentence quotes the last text heard, so the person can see what came instead.
    if (error == ERROR_REQUEST_TIMEOUT) {
      const std::string heard = matcher.Tail();
      problem = "the peer did not send " + which + " within " + std::to_string(timeoutSeconds) +
                " s (it sent " + (heard.empty() ? "nothing" : "'" + PrintableText(heard) + "'") + ")";
      return error;
    }
    if (error == ERROR_PORT_DISCONNECTED) problem = "the line went away while waiting for " + which;
    // Other errors, such as a stop, return without setting problem.
    if (error) return error;
    if (transcript && !step.expect.empty()) transcript(which + " came");
    if (step.send.empty()) continue;
    error = SendToLine(lineFd, stopFd, step.send, MonotonicNs() + timeout);
    // A send the line does not take in time is reported as a time-out, like a silent peer.
    if (error == ERROR_NO_ANSWER) {
      problem = "the line did not take send" + std::to_string(number) + " within " +
                std::to_string(timeoutSeconds) + " s";
      return ERROR_REQUEST_TIMEOUT;
    }
    if (error == ERROR_PORT_DISCONNECTED) problem = "the line went away while sending";
    if (error) return error;
    if (transcript)
      transcript("send" + std::to_string(number) + " sent (" + std::to_string(step.send.size()) +
                 " bytes)");
  }
  return 0;
}

}  // namespace corvane::dialup
