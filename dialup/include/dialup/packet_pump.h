// Moves IP packets between a TUN interface and a serial line in SLIP framing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialup/ipv4_packet.h"

namespace corvane::dialup {

enum class PumpEnd { Stopped, LineLost, LineError, InterfaceError };

struct PumpCounters {
  std::uint64_t packetsToLine = 0;
  std::uint64_t packetsFromLine = 0;
  std::uint64_t framesDropped = 0;       // noise, bad escapes, not one IPv4 packet
  std::uint64_t framesTooLong = 0;       // longer than the receive limit
  std::uint64_t foreignSources = 0;      // from an address the entry does not route to the line
  std::uint64_t notIPv4FromInterface = 0;
  std::uint64_t framesRecovered = 0;     // first packets cut out of a frame with text before them
};

struct PumpSettings {
  std::size_t maxFrame = 1500;
  // This end's address (host order); 0 turns first-frame recovery off.
  std::uint32_t local = 0;
  // Sources accepted from the line; empty accepts any.
  std::vector<Network> sources;
  // Told about rare events worth a line in the link's log.
  std::function<void(const std::string&)> note;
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
