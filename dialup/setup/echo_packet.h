// The one packet the speed search sends, an ICMP echo request in an IPv4
// header, and the test of what comes back: the echo reply from the device
// to us with our identifier, sequence and data, every checksum right.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace corvane::setup {

// Addresses in host byte order, as dialup::ParseIPv4 gives them.
struct EchoProbe {
  std::uint32_t local = 0;
  std::uint32_t device = 0;
  std::uint16_t identifier = 0;
  std::uint16_t sequence = 0;
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> EchoRequestPacket(const EchoProbe& probe);

bool IsEchoReplyTo(const EchoProbe& probe, std::span<const std::uint8_t> packet);

}  // namespace corvane::setup
