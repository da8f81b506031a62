// IPv4 TCP segments as a peer sends them, with checksums computed here the
// plain way (byte pairs summed one by one), for tests of what joins them.
#pragma once
#include <cstdint>
#include <vector>

namespace corvane::testing {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kFin = 0x01, kSyn = 0x02, kPush = 0x08, kAck = 0x10;

struct TcpSegmentSpec {
  std::uint32_t source = 0, destination = 0;  // host order
  std::uint16_t sourcePort = 0, destinationPort = 0;
  std::uint32_t sequence = 0, acknowledgement = 0;
  std::uint8_t flags = kAck;
  std::uint16_t id = 0;
  std::uint16_t window = 502;
  Bytes options;  // a multiple of four bytes
  Bytes data;
};

inline std::uint16_t PlainChecksum(const Bytes& bytes, std::size_t from, std::size_t to, std::uint32_t sum = 0) {
  for (std::size_t i = from; i < to; i += 2) sum += (bytes[i] << 8) | (i + 1 < to ? bytes[i + 1] : 0);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(sum);
}

inline std::uint32_t PseudoHeader(const Bytes& p) {
  std::uint32_t sum = 6 + static_cast<std::uint32_t>(p.size() - 20);
  for (int i = 12; i < 20; i += 2) sum += (p[i] << 8) | p[i + 1];
  return sum;
}

inline void Put16(Bytes& p, std::size_t at, std::uint32_t v) {
  p[at] = static_cast<std::uint8_t>(v >> 8);
  p[at + 1] = static_cast<std::uint8_t>(v);
}

inline void Put32(Bytes& p, std::size_t at, std::uint32_t v) {
  Put16(p, at, v >> 16);
  Put16(p, at + 2, v);
}

// Sets the IP header checksum and the TCP checksum of a segment.
inline void SealSegment(Bytes& p) {
  Put16(p, 10, 0);
  Put16(p, 10, static_cast<std::uint16_t>(~PlainChecksum(p, 0, 20)));
  Put16(p, 36, 0);
  Put16(p, 36, static_cast<std::uint16_t>(~PlainChecksum(p, 20, p.size(), PseudoHeader(p))));
}

inline bool TcpChecksumHolds(const Bytes& p) { return PlainChecksum(p, 20, p.size(), PseudoHeader(p)) == 0xFFFF; }
inline bool IpChecksumHolds(const Bytes& p) { return PlainChecksum(p, 0, 20) == 0xFFFF; }

inline Bytes TcpSegment(const TcpSegmentSpec& s) {
  const std::size_t tcpHeader = 20 + s.options.size();
  Bytes p(20 + tcpHeader);
  p[0] = 0x45;
  Put16(p, 2, static_cast<std::uint32_t>(p.size() + s.data.size()));
  Put16(p, 4, s.id);
  p[6] = 0x40;  // DF
  p[8] = 64;
  p[9] = 6;
  Put32(p, 12, s.source);
  Put32(p, 16, s.destination);
  Put16(p, 20, s.sourcePort);
  Put16(p, 22, s.destinationPort);
  Put32(p, 24, s.sequence);
  Put32(p, 28, s.acknowledgement);
  p[32] = static_cast<std::uint8_t>((tcpHeader / 4) << 4);
  p[33] = s.flags;
  Put16(p, 34, s.window);
  std::copy(s.options.begin(), s.options.end(), p.begin() + 40);
  p.insert(p.end(), s.data.begin(), s.data.end());
  SealSegment(p);
  return p;
}

// Data bytes that show a lost, doubled or moved byte.
inline Bytes NumberedData(std::size_t size, std::uint32_t start) {
  Bytes d(size);
  for (std::size_t i = 0; i < size; ++i) d[i] = static_cast<std::uint8_t>((start + i) * 2654435761u >> 24);
  return d;
}

}  // namespace corvane::testing
