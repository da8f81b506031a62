// What the link needs to know about an IPv4 packet: whether a frame holds
// exactly one, who sent it and to whom, and networks written as a.b.c.d/n.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace corvane::dialup {

// Addresses are in host byte order throughout.
std::optional<std::uint32_t> ParseIPv4(const std::string& dotted);

// Whether a frame is one whole IPv4 packet: version 4, a header of at least
// five words that fits, and a total length that is exactly the frame's. The
// line has no checksum, so this is what weeds out noise between two ENDs.
bool IsWholeIPv4Packet(std::span<const std::uint8_t> frame);

// The header checksum (RFC 791) of a packet IsWholeIPv4Packet accepted.
bool HeaderChecksumValid(std::span<const std::uint8_t> packet);

std::uint32_t SourceOf(std::span<const std::uint8_t> packet);
std::uint32_t DestinationOf(std::span<const std::uint8_t> packet);

struct Network {
  std::uint32_t address = 0;
  std::uint32_t mask = 0;
  bool Contains(std::uint32_t a) const { return (a & mask) == address; }
};

// "10.1.0.0/16" or a single address ("10.1.2.3" is /32). Host bits set under
// the mask are refused: they usually mean a mistyped prefix length.
std::optional<Network> ParseNetwork(const std::string& text);

}  // namespace corvane::dialup
