#include "dialup/first_frame_recovery.h"

#include "dialup/ipv4_packet.h"

namespace corvane::dialup {

std::optional<std::size_t> FindPacketTail(std::span<const std::uint8_t> frame, std::uint32_t local) {
  // The smallest packet is a bare 20-byte header.
  for (std::size_t at = 1; at + 20 <= frame.size(); ++at) {
    auto tail = frame.subspan(at);
    if (IsWholeIPv4Packet(tail) && HeaderChecksumValid(tail) && DestinationOf(tail) == local)
      return at;
  }
  return std::nullopt;
}

}  // namespace corvane::dialup
