/*
 * Parses dotted IPv4 addresses and address/prefix networks, and reads fields out of raw IPv4
 * packets held as byte spans. Addresses are returned as host-order 32-bit values, so the first
 * octet is the high byte. IsWholeIPv4Packet checks the frame's framing, which HeaderChecksumValid
 * depends on.
 */
#include "dialup/ipv4_packet.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "dialup/internet_checksum.h"

namespace corvane::dialup {

std::optional<std::uint32_t> ParseIPv4(const std::string& dotted) {
  in_addr addr{};
  if (inet_pton(AF_INET, dotted.c_str(), &addr) != 1) return std::nullopt;
  return ntohl(addr.s_addr);
}

bool IsWholeIPv4Packet(std::span<const std::uint8_t> frame) {
  // The low nibble is the header length in 32-bit words, so it must be at least 5 (20 bytes).
  if (frame.size() < 20 || (frame[0] >> 4) != 4 || (frame[0] & 0x0F) < 5) return false;
  std::size_t total = (static_cast<std::size_t>(frame[2]) << 8) | frame[3];
  // The total-length field must match the frame exactly, and the header (nibble times 4) must fit
  // inside it.
  return total == frame.size() && (frame[0] & 0x0F) * 4u <= total;
}

bool HeaderChecksumValid(std::span<const std::uint8_t> packet) {
  // Needs a packet that IsWholeIPv4Packet accepted, so the header length fits in the span; summing
  // a correct header, checksum included, gives 0xFFFF.
  return OnesComplementSum(packet.first((packet[0] & 0x0F) * 4u)) == 0xFFFF;
}

static std::uint32_t AddressAt(std::span<const std::uint8_t> p, std::size_t at) {
  return (std::uint32_t{p[at]} << 24) | (std::uint32_t{p[at + 1]} << 16) |
         (std::uint32_t{p[at + 2]} << 8) | p[at + 3];
}

std::uint32_t SourceOf(std::span<const std::uint8_t> packet) { return AddressAt(packet, 12); }
std::uint32_t DestinationOf(std::span<const std::uint8_t> packet) { return AddressAt(packet, 16); }

std::optional<Network> ParseNetwork(const std::string& text) {
  auto slash = text.find('/');
  auto address = ParseIPv4(text.substr(0, slash));
  if (!address) return std::nullopt;
  unsigned bits = 32;
  if (slash != std::string::npos) {
    std::string length = text.substr(slash + 1);
    if (length.empty() || length.size() > 2 ||
        length.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    bits = static_cast<unsigned>(std::atoi(length.c_str()));
    if (bits > 32) return std::nullopt;
  }
  // Zero bits is special-cased because shifting a 32-bit value by 32 is undefined; /24 gives
  // 0xFFFFFF00.
  std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
  if ((*address & ~mask) != 0) return std::nullopt;
  return Network{*address, mask};
}

}  // namespace corvane::dialup
