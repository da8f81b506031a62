// Recovering the first packet of a link from a frame that also holds what
// the peer printed before it started SLIP.
//
// Many SLIP peers greet the line with text (a banner, "SLIP mode on") and
// then send their first packet without an END in front of it, so banner and
// packet reach the decoder as one frame that is no packet at all. Dropping
// it costs the first reply, which callers then wait out as a time-out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace corvane::dialup {

// The offset of the longest tail of `frame` that is one whole IPv4 packet
// with a valid header checksum addressed to `local` (host byte order), or
// nothing.
//
// Why text does not match: a tail is only taken when its total-length
// field equals the bytes left in the frame. In text that field is two
// printable characters, 0x2020 (8224) or more, so the frame would have to
// run on for 8 KiB after that point, beyond the receive limit of any usual
// MTU; and even then, as for a CR or LF in that field, the version nibble,
// the header checksum (1 in 65536) and our own address (1 in 2^32) still
// have to match by chance.
//
// The pump uses this only until the link has delivered its first good
// frame: afterwards the peer is known to speak SLIP, a bad frame is noise or
// a packet cut short, and its tail is better lost than trusted.
std::optional<std::size_t> FindPacketTail(std::span<const std::uint8_t> frame, std::uint32_t local);

}  // namespace corvane::dialup
