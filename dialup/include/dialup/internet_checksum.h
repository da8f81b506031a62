// The Internet checksum (RFC 1071) that IPv4 and TCP headers carry.
#pragma once
#include <cstdint>
#include <span>

namespace corvane::dialup {

// The ones' complement sum of `bytes` read as big-endian 16-bit words (an odd
// last byte padded with zero), added to `sum` and folded to 16 bits.
std::uint16_t OnesComplementSum(std::span<const std::uint8_t> bytes, std::uint32_t sum = 0);

// The sum of TCP's pseudo-header: both addresses (host order), the protocol
// and the TCP length (header and data).
std::uint16_t TcpPseudoHeaderSum(std::uint32_t source, std::uint32_t destination, std::size_t tcpLength);

}  // namespace corvane::dialup
