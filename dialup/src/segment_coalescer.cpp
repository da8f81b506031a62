#include "dialup/segment_coalescer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dialup/internet_checksum.h"
#include "dialup/ipv4_packet.h"

namespace corvane::dialup {
namespace {

constexpr std::size_t kIpHeader = 20;  // joinable packets carry no IP options
constexpr std::uint8_t kFlagPush = 0x08;
constexpr std::uint8_t kFlagAck = 0x10;
// As many segments as the kernel's own receive offload joins at most.
constexpr std::size_t kMostSegments = 64;

std::uint16_t Word(std::span<const std::uint8_t> p, std::size_t at) {
  return static_cast<std::uint16_t>((p[at] << 8) | p[at + 1]);
}

std::uint32_t Long(std::span<const std::uint8_t> p, std::size_t at) {
  return (std::uint32_t{Word(p, at)} << 16) | Word(p, at + 2);
}

void PutWord(std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t value) {
  p[at] = static_cast<std::uint8_t>(value >> 8);
  p[at + 1] = static_cast<std::uint8_t>(value);
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::size_t from,
               std::size_t to) {
  return std::memcmp(a.data() + from, b.data() + from, to - from) == 0;
}

bool TcpChecksumValid(std::span<const std::uint8_t> packet) {
  std::size_t tcpLength = packet.size() - kIpHeader;
  return OnesComplementSum(packet.subspan(kIpHeader),
                           TcpPseudoHeaderSum(SourceOf(packet), DestinationOf(packet), tcpLength)) == 0xFFFF;
}

}  // namespace

struct SegmentCoalescer::Segment {
  std::span<const std::uint8_t> packet;
  std::size_t headerBytes = 0;  // IP and TCP
  std::uint32_t sequence = 0;
  std::uint16_t id = 0;
  bool pushed = false;          // PSH: the sender's burst ends here
  std::size_t DataBytes() const { return packet.size() - headerBytes; }
};

// Only what the kernel's own receive offload would join: IPv4 without
// options and not a fragment, TCP with data, ACK and at most PSH set (a
// SYN, FIN, RST, URG or congestion signal always travels alone), and a
// checksum that holds.
std::optional<SegmentCoalescer::Segment> SegmentCoalescer::Joinable(std::span<const std::uint8_t> p) {
  if (p.size() < kIpHeader + 20 || p[0] != 0x45 || p[9] != 6 || (p[6] & 0x3F) != 0 || p[7] != 0)
    return std::nullopt;
  const std::size_t headerBytes = kIpHeader + (p[kIpHeader + 12] >> 4) * 4u;
  const std::uint8_t flags = p[kIpHeader + 13];
  if (headerBytes < kIpHeader + 20 || headerBytes >= p.size() || (p[kIpHeader + 12] & 0x0F) != 0 ||
      (flags & ~kFlagPush) != kFlagAck || !TcpChecksumValid(p))
    return std::nullopt;
  return Segment{p, headerBytes, Long(p, kIpHeader + 4), Word(p, 4), (flags & kFlagPush) != 0};
}

void SegmentCoalescer::Add(std::span<const std::uint8_t> packet, std::size_t lineBytes) {
  std::optional<Segment> s = joining_ ? Joinable(packet) : std::nullopt;
  if (s && heldPackets_ && Continues(*s)) {
    Append(*s, lineBytes);
    if (s->pushed || s->DataBytes() < segmentSize_ || heldPackets_ == kMostSegments) Flush();
    return;
  }
  Flush();
  if (s && !s->pushed) {
    Hold(*s, lineBytes);
  } else {
    WriteAlone(packet, lineBytes);
  }
}

// The same connection, the next bytes and the next IP identifier, and
// headers that differ in nothing else the kernel would keep per segment.
bool SegmentCoalescer::Continues(const Segment& s) const {
  const std::span<const std::uint8_t> first(held_), p = s.packet;
  return s.headerBytes == headerBytes_ && s.sequence == nextSequence_ && s.id == nextId_ &&
         s.DataBytes() <= segmentSize_ && held_.size() + s.DataBytes() <= kLargestJoined &&
         first[1] == p[1] && SameBytes(first, p, 6, 9) && SameBytes(first, p, 12, 24) &&
         SameBytes(first, p, 28, 33) && SameBytes(first, p, 34, 36) && SameBytes(first, p, 40, headerBytes_);
}

void SegmentCoalescer::Hold(const Segment& s, std::size_t lineBytes) {
  held_.assign(s.packet.begin(), s.packet.end());
  headerBytes_ = s.headerBytes;
  segmentSize_ = s.DataBytes();
  nextSequence_ = s.sequence + static_cast<std::uint32_t>(s.DataBytes());
  nextId_ = static_cast<std::uint16_t>(s.id + 1);
  heldPackets_ = 1;
  heldLineBytes_ = lineBytes;
}

void SegmentCoalescer::Append(const Segment& s, std::size_t lineBytes) {
  held_.insert(held_.end(), s.packet.begin() + static_cast<std::ptrdiff_t>(s.headerBytes), s.packet.end());
  if (s.pushed) held_[kIpHeader + 13] |= kFlagPush;
  nextSequence_ += static_cast<std::uint32_t>(s.DataBytes());
  ++nextId_;
  ++heldPackets_;
  heldLineBytes_ += lineBytes;
}

void SegmentCoalescer::Flush() {
  if (heldPackets_ == 0) return;
  OffloadHeader header;
  // A segment that found no company goes on untouched, checked by the
  // kernel as it arrived.
  if (heldPackets_ > 1) {
    CompleteJoinedHeaders();
    header = {kOffloadNeedsChecksum, kOffloadTcpV4, static_cast<std::uint16_t>(headerBytes_),
              static_cast<std::uint16_t>(segmentSize_), kIpHeader, 16};
  }
  write_(header, held_, heldPackets_, heldLineBytes_);
  held_.clear();
  heldPackets_ = 0;
  heldLineBytes_ = 0;
}

void SegmentCoalescer::WriteAlone(std::span<const std::uint8_t> packet, std::size_t lineBytes) {
  write_(OffloadHeader{}, packet, 1, lineBytes);
}

// The joined packet's IP header gets its length and checksum anew. TCP's
// checksum field gets the pseudo-header's sum only: with NEEDS_CSUM the
// kernel takes the data as checked (each segment was, in Joinable) and
// completes the sum itself should it ever send the packet on.
void SegmentCoalescer::CompleteJoinedHeaders() {
  PutWord(held_, 2, static_cast<std::uint16_t>(held_.size()));
  PutWord(held_, 10, 0);
  PutWord(held_, 10, static_cast<std::uint16_t>(~OnesComplementSum(std::span(held_).first(kIpHeader))));
  const std::span<const std::uint8_t> packet(held_);
  PutWord(held_, kIpHeader + 16, TcpPseudoHeaderSum(SourceOf(packet), DestinationOf(packet), held_.size() - kIpHeader));
}

}  // namespace corvane::dialup
