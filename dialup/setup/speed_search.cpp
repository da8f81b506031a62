/*
 * Tries each candidate speed in turn on a freshly opened line: it sends a SLIP-framed echo request
 * and waits for the matching reply, and the first speed that answers is the result. FindLineSpeed
 * drives the loop and reports progress through its optional callbacks, while TrySpeed sends,
 * resends once and reads for a single speed. A stop, a failed line or a port that will not open
 * ends the whole search at once.
 */
#include "speed_search.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "dialup/event_wait.h"
#include "dialup/line_io.h"
#include "dialup/monotonic_clock.h"
#include "dialup/packet_pump.h"
#include "dialup/phonebook.h"
#include "dialup/serial_line.h"
#include "dialup/slip_codec.h"
#include "echo_packet.h"
#include "win32/ras.h"

namespace corvane::setup {
namespace {

enum class Outcome { Answered, Silent, LineFailed, Stopped };

constexpr unsigned kMtu = 1006;

std::uint16_t RandomIdentifier() {
  std::uint16_t id = 0;
  // A failed or short getrandom falls back to the process id, cut to 16 bits.
  if (getrandom(&id, sizeof id, 0) != sizeof id) id = static_cast<std::uint16_t>(getpid());
  return id;
}

std::string Framed(const EchoProbe& probe) {
  std::vector<std::uint8_t> bytes;
  dialup::slip::AppendFrame(EchoRequestPacket(probe), bytes);
  return std::string(bytes.begin(), bytes.end());
}

// Sends the request at the start and once more a third of the way in, and
// reads until the reply or the end of the time this speed has.
Outcome TrySpeed(int fd, int stopFd, const EchoProbe& probe, std::chrono::milliseconds limit) {
  const std::int64_t start = dialup::MonotonicNs();
  const std::int64_t deadline = start + std::chrono::nanoseconds(limit).count();
  // With the default 1500 ms, the request is resent at 500 ms and the speed is given up at 1500
  // ms.
  const std::int64_t resendAt = start + std::chrono::nanoseconds(limit).count() / 3;
  // The frame is built once, so the resend puts the same bytes on the line.
  const std::string frame = Framed(probe);
  bool resent = false;
  // A send the line does not take by the deadline counts as silence at this speed, not as a failed
  // line.
  if (DWORD error = dialup::SendToLine(fd, stopFd, frame, deadline))
    return error == ERROR_USER_DISCONNECTION ? Outcome::Stopped : error == ERROR_NO_ANSWER ? Outcome::Silent : Outcome::LineFailed;
  dialup::slip::Decoder decoder(dialup::ReceiveLimit(kMtu));
  bool answered = false;
  while (!answered) {
    std::int64_t wakeAt = resent ? deadline : resendAt;
    dialup::WaitResult waited = dialup::WaitReadable(fd, stopFd, wakeAt);
    if (waited == dialup::WaitResult::Stopped) return Outcome::Stopped;
    if (waited == dialup::WaitResult::Failed) return Outcome::LineFailed;
    // The first time-out triggers the resend, which still has until the deadline; the second
    // time-out means Silent.
    if (waited == dialup::WaitResult::TimedOut) {
      if (resent) return Outcome::Silent;
      resent = true;
      if (DWORD error = dialup::SendToLine(fd, stopFd, frame, deadline))
        return error == ERROR_USER_DISCONNECTION ? Outcome::Stopped : error == ERROR_NO_ANSWER ? Outcome::Silent : Outcome::LineFailed;
      continue;
    }
    std::uint8_t buffer[2048];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // End of file or a real read error ends the search as a failed line.
    if (n <= 0) return Outcome::LineFailed;
    // answered stays true once any decoded packet is the awaited reply, and the rest of the buffer
    // is still fed before the loop checks it.
    decoder.Feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)),
                 [&](std::span<const std::uint8_t> packet) { answered = answered || IsEchoReplyTo(probe, packet); });
  }
  return Outcome::Answered;
}

}  // namespace

const std::vector<unsigned>& StandardSpeeds() {
  static const std::vector<unsigned> speeds = {115200, 57600, 38400, 19200, 9600, 4800, 2400};
  return speeds;
}

SpeedFound FindLineSpeed(const SpeedSearch& search) {
  EchoProbe probe{search.local, search.device, RandomIdentifier(), 0, {'c', 'o', 'r', 'v', 'a', 'n', 'e', '!'}};
  for (std::size_t i = 0; i < search.speeds.size(); ++i) {
    const unsigned speed = search.speeds[i];
    if (search.trying) search.trying(speed);
    dialup::Entry entry;
    entry.device = search.port;
    entry.speed = speed;
    dialup::SerialLine line;
    std::string problem;
    // A port that will not open ends the search instead of moving on to the next speed.
    if (line.Open(entry, problem) != 0) return {0, problem};
    // Each speed's own sequence number: a late reply to the request sent at
    // the previous speed does not count for this one.
    probe.sequence = static_cast<std::uint16_t>(i + 1);
    Outcome outcome = TrySpeed(line.fd(), search.stopFd, probe, search.perSpeed);
    if (outcome == Outcome::Stopped) return {0, {}, true};
    if (outcome == Outcome::LineFailed) return {0, search.port + ": the line failed at " + std::to_string(speed) + " bit/s"};
    // tried hears only Answered or Silent, because the other outcomes have returned already.
    if (search.tried) search.tried(speed, outcome == Outcome::Answered);
    if (outcome == Outcome::Answered) return {speed, {}};
  }
  // No speed answered: speed 0, no problem and not stopped.
  return {};
}

}  // namespace corvane::setup
