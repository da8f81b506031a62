/*
 * Turns a link's counters into "key=value" lines for the record, reads them back one key at a
 * time, and builds a readable summary. One table of key names and member pointers drives both
 * writing and parsing, so each counter has one key and the keys are written in the table's order.
 * CountersSummary only mentions the unusual counters when they are non-zero.
 */
#include "dialup/link_counters.h"

#include <cstdlib>
#include <utility>

namespace corvane::dialup {
namespace {

// The record's names for the counters, in the order they are written.
constexpr std::pair<const char*, std::uint64_t LinkCounters::*> kFields[] = {
    {"tx_bytes", &LinkCounters::bytesToLine},
    {"rx_bytes", &LinkCounters::bytesFromLine},
    {"tx_packets", &LinkCounters::packetsToLine},
    {"rx_packets", &LinkCounters::packetsFromLine},
    {"rx_outside_frames", &LinkCounters::bytesOutsideFrames},
    {"rx_too_long", &LinkCounters::framesTooLong},
    {"rx_damaged", &LinkCounters::framesDamaged},
    {"rx_not_ipv4", &LinkCounters::framesNotIPv4},
    {"rx_foreign_source", &LinkCounters::foreignSources},
    {"rx_interface_full", &LinkCounters::interfaceRefused},
    {"tx_not_ipv4", &LinkCounters::notIPv4FromInterface},
    {"rx_recovered", &LinkCounters::framesRecovered},
};

std::string Count(std::uint64_t n, const char* one, const char* many) {
  // One and many are picked only on an exact count of 1, so 0 reads "0 bytes".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string SerializeCounters(const LinkCounters& counters) {
  std::string text;
  // Each counter gives a line such as "tx_bytes=42".
  for (const auto& [key, field] : kFields) text += std::string(key) + "=" + std::to_string(counters.*field) + "\n";
  return text;
}

bool ParseCounterField(const std::string& key, const std::string& value, LinkCounters& counters) {
  for (const auto& [name, field] : kFields) {
    if (key == name) {
      // strtoull's error reporting is ignored, so a value with no leading digits stores 0 and the
      // key still counts as known.
      counters.*field = std::strtoull(value.c_str(), nullptr, 10);
      return true;
    }
  }
  // False means the key is not a counter, leaving it to the caller to handle or ignore.
  return false;
}

std::string CountersSummary(const LinkCounters& c) {
  std::string text = "received " + Count(c.bytesFromLine, "byte", "bytes") + " in " +
                     Count(c.packetsFromLine, "packet", "packets") + ", sent " +
                     Count(c.bytesToLine, "byte", "bytes") + " in " + Count(c.packetsToLine, "packet", "packets");
  if (c.bytesOutsideFrames) text += "; " + Count(c.bytesOutsideFrames, "byte", "bytes") + " outside any frame";
  // The total comes from FramesDropped; the reasons below list only the non-zero counters.
  if (c.FramesDropped()) {
    std::string why;
    auto add = [&](std::uint64_t n, const char* reason) {
      // With two too long and one damaged, this builds "2 too long, 1 damaged".
      if (n) why += (why.empty() ? "" : ", ") + std::to_string(n) + " " + reason;
    };
    add(c.framesTooLong, "too long");
    add(c.framesDamaged, "damaged");
    add(c.framesNotIPv4, "not IPv4");
    add(c.foreignSources, "from a foreign source");
    add(c.interfaceRefused, "interface full");
    text += "; " + Count(c.FramesDropped(), "frame", "frames") + " dropped (" + why + ")";
  }
  if (c.notIPv4FromInterface)
    text += "; " + Count(c.notIPv4FromInterface, "packet", "packets") + " other than IPv4 kept off the line";
  if (c.framesRecovered)
    text += "; " + Count(c.framesRecovered, "first packet", "first packets") + " recovered from text before it";
  return text;
}

}  // namespace corvane::dialup
