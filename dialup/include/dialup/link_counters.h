// What a link has moved and dropped, as the connection process counts it and
// publishes it in the link's record.
#pragma once
#include <cstdint>
#include <string>

namespace corvane::dialup {

struct LinkCounters {
  std::uint64_t bytesToLine = 0;
  std::uint64_t bytesFromLine = 0;
  std::uint64_t packetsToLine = 0;
  std::uint64_t packetsFromLine = 0;     // handed to the interface
  // Received bytes that were in no packet handed on: noise, dropped frames,
  // text before a recovered packet. END bytes are framing, never counted.
  std::uint64_t bytesOutsideFrames = 0;
  // Frames from the line dropped, by reason.
  std::uint64_t framesTooLong = 0;       // longer than the receive limit
  std::uint64_t framesDamaged = 0;       // an escape that means nothing, or a frame the peer aborted
  std::uint64_t framesNotIPv4 = 0;       // not one whole IPv4 packet, or a wrong header checksum
  std::uint64_t foreignSources = 0;      // from an address the entry does not route to the line
  std::uint64_t interfaceRefused = 0;    // the interface's queue was full
  std::uint64_t notIPv4FromInterface = 0;
  std::uint64_t framesRecovered = 0;     // first packets cut out of a frame with text before them

  std::uint64_t FramesDropped() const {
    return framesTooLong + framesDamaged + framesNotIPv4 + foreignSources + interfaceRefused;
  }
  bool operator==(const LinkCounters&) const = default;
};

// One line per counter, "key=value\n", for the link record.
std::string SerializeCounters(const LinkCounters& counters);
// Takes one record field; false when `key` is not a counter's.
bool ParseCounterField(const std::string& key, const std::string& value, LinkCounters& counters);

// For people: "received 1200 bytes in 8 packets, sent 900 bytes in 8
// packets; 3000 bytes outside any frame; 2 frames dropped (1 too long, 1
// damaged)". The clauses about loss appear only when there was some.
std::string CountersSummary(const LinkCounters& counters);

}  // namespace corvane::dialup
