#include "dialup/packet_pump.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "dialup/descriptor_wait.h"
#include "dialup/first_frame_recovery.h"
#include "dialup/monotonic_clock.h"
#include "dialup/segment_coalescer.h"
#include "dialup/slip_codec.h"

namespace corvane::dialup {
namespace {

constexpr std::size_t kQueueLimit = 64 * 1024;
// A line read this large suggests more is waiting; see Pump::FromLine.
constexpr std::size_t kLargeRead = 2048;
constexpr int kReadsPerWake = 16;
// The frame buffer never grows past this, whatever the entry's MTU says.
constexpr std::size_t kLargestFrame = 2 * 65535;

// A TUN interface's statistics belong to the kernel: user space cannot set
// rx_errors or rx_dropped. The one way to move rx_dropped is to write what
// the kernel itself drops: with IFF_NO_PI a packet whose version nibble is
// neither 4 nor 6 is refused (EINVAL) and counted there. So each frame the
// link drops shows in `ip -s link` as the kernel's SLIP driver would show it,
// as a receive error of the interface, and nothing reaches the IP stack.
// One write to the interface: the packet, after its header where the
// interface takes one. True when the kernel took all of it.
bool WriteToInterface(int tunFd, bool withHeader, const OffloadHeader& header,
                      std::span<const std::uint8_t> packet) {
  iovec parts[2] = {{const_cast<OffloadHeader*>(&header), sizeof header},
                    {const_cast<std::uint8_t*>(packet.data()), packet.size()}};
  const ssize_t whole = static_cast<ssize_t>(packet.size() + (withHeader ? sizeof header : 0));
  return writev(tunFd, withHeader ? parts : parts + 1, withHeader ? 2 : 1) == whole;
}

void CountDropOnInterface(int tunFd, bool offloadHeader) {
  const std::uint8_t notAPacket = 0;
  WriteToInterface(tunFd, offloadHeader, OffloadHeader{}, std::span(&notAPacket, 1));
}

class Pump {
 public:
  Pump(int lineFd, int tunFd, const PumpSettings& settings, PumpCounters& counters)
      : lineFd_(lineFd),
        tunFd_(tunFd),
        settings_(settings),
        decoder_(std::min(settings.maxFrame, kLargestFrame)),
        counters_(counters),
        toInterface_([this](const OffloadHeader& header, std::span<const std::uint8_t> packet,
                            std::size_t packets, std::size_t lineBytes) {
          ToInterface(header, packet, packets, lineBytes);
        }) {
    toLine_.reserve(2 * kQueueLimit);
    if (!settings.interfaceOffloadHeader) toInterface_.StopJoining();
  }

  // Reads the line until it has nothing more at hand: a read that brought
  // a large block (a tty hands over at most its line discipline's 4 KiB at
  // once) is followed by another at once instead of a round through poll(),
  // a few times at most so that the interface's packets get their turn.
  // What the reads decoded reaches the interface before the loop waits again.
  bool FromLine(PumpEnd& end) {
    const WakeStart start{counters_.packetsFromLine, counters_.FramesDropped()};
    bool lineOpen = true;
    for (int reads = 0; reads < kReadsPerWake; ++reads) {
      std::uint8_t buffer[65536];
      ssize_t n = read(lineFd_, buffer, sizeof buffer);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      if (n <= 0) {
        // EIO is how a tty reports that the other end hung up.
        end = n == 0 || errno == EIO ? PumpEnd::LineLost : PumpEnd::LineError;
        lineOpen = false;
        break;
      }
      TakeFromLine(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
      if (static_cast<std::size_t>(n) < kLargeRead) break;
    }
    toInterface_.Flush();
    Account(start);
    return lineOpen;
  }

  // The nearer of both deadlines the loop waits for besides its
  // descriptors: kNoDeadline while neither is pending.
  std::int64_t Deadline() const {
    std::int64_t due = kNoDeadline;
    if (changed_ && settings_.report) due = reportedNs_ + std::int64_t{settings_.reportIntervalMs} * 1000000;
    if (unframedSinceNs_ && !hinted_) {
      std::int64_t hint = unframedSinceNs_ + std::int64_t{settings_.noFrameHintMs} * 1000000;
      due = due == kNoDeadline ? hint : std::min(due, hint);
    }
    return due;
  }

  // Reports and hints that are due now.
  void Tick() {
    std::int64_t now = MonotonicNs();
    if (unframedSinceNs_ && !hinted_ &&
        now - unframedSinceNs_ >= std::int64_t{settings_.noFrameHintMs} * 1000000) {
      hinted_ = true;
      if (settings_.note) settings_.note(kNoFrameHint);
    }
    if (changed_ && settings_.report && now - reportedNs_ >= std::int64_t{settings_.reportIntervalMs} * 1000000) {
      settings_.report(counters_);
      reportedNs_ = now;
      changed_ = false;
    }
  }

  // Takes every packet the interface has ready while the queue has room,
  // then writes their frames to the line together.
  bool FromInterface(PumpEnd& end) {
    while (!QueueFull()) {
      std::uint8_t buffer[sizeof(OffloadHeader) + 65536];
      ssize_t n = read(tunFd_, buffer, sizeof buffer);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      if (n <= 0) {
        end = PumpEnd::InterfaceError;
        return false;
      }
      std::span<const std::uint8_t> packet(buffer, static_cast<std::size_t>(n));
      // The interface offers no offloads, so the kernel sends whole packets
      // with finished checksums and a header of zeros, which is skipped.
      if (settings_.interfaceOffloadHeader) packet = packet.subspan(std::min(packet.size(), sizeof(OffloadHeader)));
      // The line carries IPv4 only; whatever else the system sends (an IPv6
      // router solicitation on an interface that still has IPv6) stays here.
      if (packet.empty() || (packet[0] >> 4) != 4) {
        ++counters_.notIPv4FromInterface;
        continue;
      }
      slip::AppendFrame(packet, toLine_);
      ++counters_.packetsToLine;
      changed_ = true;
    }
    return Flush(end);
  }

  bool Flush(PumpEnd& end) {
    while (sent_ < toLine_.size()) {
      ssize_t n = write(lineFd_, toLine_.data() + sent_, toLine_.size() - sent_);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      if (n < 0) {
        end = errno == EIO ? PumpEnd::LineLost : PumpEnd::LineError;
        return false;
      }
      sent_ += static_cast<std::size_t>(n);
      counters_.bytesToLine += static_cast<std::uint64_t>(n);
    }
    if (sent_ == toLine_.size()) {
      toLine_.clear();
      sent_ = 0;
    }
    return true;
  }

  bool QueueFull() const { return toLine_.size() - sent_ >= kQueueLimit; }
  bool QueueEmpty() const { return toLine_.size() == sent_; }

 private:
  // Bytes in no packet handed on. The frame still being decoded is not
  // counted while the link runs (it may yet be a packet), only at its end.
  void CountOutside(bool pendingToo) {
    std::uint64_t accounted = framedBytes_ + decoder_.EndBytes() + (pendingToo ? 0 : decoder_.PendingLineBytes());
    counters_.bytesOutsideFrames = counters_.bytesFromLine > accounted ? counters_.bytesFromLine - accounted : 0;
  }

 public:
  // The frame left unfinished when the link ends was never a packet.
  void Finish() { CountOutside(/*pendingToo=*/true); }

 private:
  // The first read that brings bytes without completing a valid frame
  // starts the clock for the hint; a valid frame stops it. A wrong speed
  // seldom makes an END, so bytes of an unfinished frame count here.
  void WatchFraming(bool deliveredFrame) {
    if (deliveredFrame) {
      unframedSinceNs_ = 0;
      unframedAtLastFrame_ = Unframed();
    } else if (!unframedSinceNs_ && Unframed() > unframedAtLastFrame_) {
      unframedSinceNs_ = MonotonicNs();
    }
  }

  std::uint64_t Unframed() const { return counters_.bytesFromLine - framedBytes_ - decoder_.EndBytes(); }

  // One read of the line: decoded and handed on.
  void TakeFromLine(std::span<const std::uint8_t> bytes) {
    counters_.bytesFromLine += bytes.size();
    decoder_.Feed(bytes, [&](std::span<const std::uint8_t> frame) { Deliver(frame); });
    changed_ = true;
  }

  // Counters as they stand once what a wake read has reached the interface.
  struct WakeStart {
    std::uint64_t delivered;
    std::uint64_t dropped;
  };
  void Account(const WakeStart& start) {
    counters_.framesTooLong = decoder_.TooLongFrames();
    counters_.framesDamaged = decoder_.DroppedFrames() - decoder_.TooLongFrames();
    CountOutside(/*pendingToo=*/false);
    if (settings_.countDropsOnInterface) {
      for (std::uint64_t d = start.dropped; d < counters_.FramesDropped(); ++d)
        CountDropOnInterface(tunFd_, settings_.interfaceOffloadHeader);
    }
    WatchFraming(counters_.packetsFromLine != start.delivered);
  }

  void Deliver(std::span<const std::uint8_t> frame) {
    std::size_t lineBytes = decoder_.PendingLineBytes();
    if (!IsWholeIPv4Packet(frame)) {
      auto tail = heardGoodFrame_ || settings_.local == 0
                      ? std::nullopt
                      : FindPacketTail(frame, settings_.local);
      if (!tail) {
        ++counters_.framesNotIPv4;
        return;
      }
      ++counters_.framesRecovered;
      if (settings_.note)
        settings_.note("first packet recovered after " + std::to_string(*tail) +
                       " bytes the peer sent before SLIP");
      frame = frame.subspan(*tail);
      lineBytes -= std::min(lineBytes, *tail);
    } else if (!HeaderChecksumValid(frame)) {
      // The IP layer would drop it too, counted nowhere the user looks.
      ++counters_.framesNotIPv4;
      return;
    }
    heardGoodFrame_ = true;
    if (!FromAcceptedSource(frame)) {
      ++counters_.foreignSources;
      if (settings_.note && counters_.foreignSources == 1)
        settings_.note("dropping packets from sources the entry does not route to the line "
                       "(the first from " + Dotted(SourceOf(frame)) + ")");
      return;
    }
    toInterface_.Add(frame, lineBytes);
  }

  // A full interface queue drops the packets, as a congested router would.
  void ToInterface(const OffloadHeader& header, std::span<const std::uint8_t> packet, std::size_t packets,
                   std::size_t lineBytes) {
    if (WriteToInterface(tunFd_, settings_.interfaceOffloadHeader, header, packet)) {
      counters_.packetsFromLine += packets;
      framedBytes_ += lineBytes;
      return;
    }
    counters_.interfaceRefused += packets;
    // A kernel that does not take joined segments says EINVAL; TCP sends
    // these again, and from now on each goes on alone.
    if (packets > 1 && errno == EINVAL) {
      toInterface_.StopJoining();
      if (settings_.note) settings_.note("the interface refused joined TCP segments; handing them on one by one");
    }
  }

  bool FromAcceptedSource(std::span<const std::uint8_t> packet) const {
    if (settings_.sources.empty()) return true;
    std::uint32_t source = SourceOf(packet);
    return std::any_of(settings_.sources.begin(), settings_.sources.end(),
                       [&](const Network& n) { return n.Contains(source); });
  }

  static std::string Dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
           std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
  }

  int lineFd_;
  int tunFd_;
  const PumpSettings& settings_;
  slip::Decoder decoder_;
  PumpCounters& counters_;
  SegmentCoalescer toInterface_;
  std::vector<std::uint8_t> toLine_;
  std::size_t sent_ = 0;
  bool heardGoodFrame_ = false;
  std::uint64_t framedBytes_ = 0;  // line bytes of the packets handed on, ENDs aside
  bool changed_ = false;           // counters moved since the last report
  std::int64_t reportedNs_ = 0;
  std::int64_t unframedSinceNs_ = 0;
  std::uint64_t unframedAtLastFrame_ = 0;
  bool hinted_ = false;
};

// The loop proper: descriptors, and the pump's own deadlines.
PumpEnd RunUntilEnd(Pump& pump, int lineFd, int tunFd, int stopFd) {
  PumpEnd end = PumpEnd::Stopped;
  RepeatedWait waiter;
  for (;;) {
    pollfd fds[3] = {{stopFd, POLLIN, 0},
                     {lineFd, static_cast<short>(POLLIN | (pump.QueueEmpty() ? 0 : POLLOUT)), 0},
                     {tunFd, static_cast<short>(pump.QueueFull() ? 0 : POLLIN), 0}};
    int ready = waiter.Wait(fds, pump.Deadline());
    if (ready < 0) return PumpEnd::LineError;
    pump.Tick();
    if (ready == 0) continue;
    if (fds[0].revents) return PumpEnd::Stopped;
    if (fds[1].revents & POLLIN) {
      if (!pump.FromLine(end)) return end;
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      // A tty hung up: the far end closed, or with CLOCAL off the carrier dropped.
      return PumpEnd::LineLost;
    }
    if ((fds[1].revents & POLLOUT) && !pump.Flush(end)) return end;
    if ((fds[2].revents & POLLIN) && !pump.FromInterface(end)) return end;
    if (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) return PumpEnd::InterfaceError;
  }
}

}  // namespace

std::size_t ReceiveLimit(unsigned mtu) { return std::max<std::size_t>(2 * std::size_t{mtu}, 1500); }

PumpEnd RunPacketPump(int lineFd, int tunFd, int stopFd, const PumpSettings& settings,
                      PumpCounters* counters) {
  PumpCounters local;
  Pump pump(lineFd, tunFd, settings, counters ? *counters : local);
  PumpEnd end = RunUntilEnd(pump, lineFd, tunFd, stopFd);
  pump.Finish();
  return end;
}

}  // namespace corvane::dialup
