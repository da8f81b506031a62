// Moves IP packets between a TUN interface and a serial line in SLIP framing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialup/ipv4_packet.h"
#include "dialup/link_counters.h"

namespace corvane::dialup {

enum class PumpEnd { Stopped, LineLost, LineError, InterfaceError };

using PumpCounters = LinkCounters;

// How long bytes may arrive without one valid frame before the link says
// the line is garbled. A peer at the right speed frames every packet, and
// line noise spoils a frame now and then, never all of them; five seconds
// cover a few of the peer's retries yet come before anyone gives up.
constexpr int kNoFrameHintMs = 5000;
constexpr const char* kNoFrameHint = "received data but no valid SLIP frame: check speed= and the cable";

struct PumpSettings {
  std::size_t maxFrame = 1500;
  // This end's address (host order); 0 turns first-frame recovery off.
  std::uint32_t local = 0;
  // Sources accepted from the line; empty accepts any.
  std::vector<Network> sources;
  // Told about rare events worth a line in the link's log.
  std::function<void(const std::string&)> note;
  // Told the counters after they changed, at most once per reportIntervalMs;
  // a link that moves nothing is never woken for it.
  std::function<void(const PumpCounters&)> report;
  int reportIntervalMs = 2000;
  int noFrameHintMs = kNoFrameHintMs;
  // The interface is a TUN device: each frame dropped from the line is also
  // counted in its rx_dropped (see CountDropOnInterface).
  bool countDropsOnInterface = false;
  // The interface's descriptor carries a virtio-net header before each
  // packet (TunInterface::OffloadHeader()); the pump then hands the kernel
  // runs of TCP segments joined (see SegmentCoalescer).
  bool interfaceOffloadHeader = false;
};

// The longest frame the receiver takes for an interface MTU: twice the MTU
// and never less than 1500, as the Linux SLIP driver does, so a peer whose
// MTU is larger than ours (1500 is the usual default) is still heard.
std::size_t ReceiveLimit(unsigned mtu);

// Runs until stopFd becomes readable or the line or the interface fails.
// Both descriptors must be non-blocking. Packets from the interface wait in
// a bounded queue; while it is full the interface is not read, so the
// kernel drops what the line cannot carry instead of this process growing
// without bound. Only IPv4 goes onto the line.
PumpEnd RunPacketPump(int lineFd, int tunFd, int stopFd, const PumpSettings& settings,
                      PumpCounters* counters = nullptr);

}  // namespace corvane::dialup
