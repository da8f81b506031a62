// Packets from the line on their way into a TUN interface that takes a
// virtio-net header before each packet (IFF_VNET_HDR): runs of TCP segments
// that continue one another are handed to the kernel as one large segment,
// as a network card's receive offload would hand them. On a fast line most
// of the link's CPU goes into the kernel's path for each packet written, so
// sixteen segments in one write cost little more than one.
//
// SLIP carries no checksum of its own: TCP's is the only one that catches a
// byte the line spoilt. A joined segment is handed on with its checksum
// still to be computed, which the kernel trusts, so every segment's own
// checksum is verified here before it may join; one that fails goes on
// alone, for the kernel to drop and count as it always did.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace corvane::dialup {

// The header a TUN interface made with IFF_VNET_HDR reads and writes before
// each packet (struct virtio_net_hdr, in the machine's byte order).
struct OffloadHeader {
  std::uint8_t flags = 0;
  std::uint8_t gsoType = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t segmentSize = 0;
  std::uint16_t checksumStart = 0;
  std::uint16_t checksumOffset = 0;
};
static_assert(sizeof(OffloadHeader) == 10);

constexpr std::uint8_t kOffloadNeedsChecksum = 1;  // VIRTIO_NET_HDR_F_NEEDS_CSUM
constexpr std::uint8_t kOffloadTcpV4 = 1;          // VIRTIO_NET_HDR_GSO_TCPV4

class SegmentCoalescer {
 public:
  // Hands one packet, with its header, to the interface. `packets` are the
  // line's packets it holds and `lineBytes` the bytes they took on the line.
  using Write = std::function<void(const OffloadHeader& header, std::span<const std::uint8_t> packet,
                                   std::size_t packets, std::size_t lineBytes)>;

  explicit SegmentCoalescer(Write write) : write_(std::move(write)) { held_.reserve(kLargestJoined); }

  // One whole IPv4 packet whose header checksum was checked. It is written
  // at once, after whatever is held, unless a later segment may continue it.
  void Add(std::span<const std::uint8_t> packet, std::size_t lineBytes);

  // Writes what is held. Called whenever the line has nothing more at hand,
  // so that joining never delays a packet beyond the read that brought it.
  void Flush();

  // From the next packet on every packet goes on alone: the kernel refused
  // a joined one. What is held still goes on the next Flush().
  void StopJoining() { joining_ = false; }

  // The IP total length's limit; the kernel takes no larger packet.
  static constexpr std::size_t kLargestJoined = 65535;

 private:
  struct Segment;
  static std::optional<Segment> Joinable(std::span<const std::uint8_t> packet);
  bool Continues(const Segment& s) const;
  void Hold(const Segment& s, std::size_t lineBytes);
  void Append(const Segment& s, std::size_t lineBytes);
  void WriteAlone(std::span<const std::uint8_t> packet, std::size_t lineBytes);
  void CompleteJoinedHeaders();

  Write write_;
  bool joining_ = true;
  std::vector<std::uint8_t> held_;  // the first segment whole, then the others' data
  std::size_t heldPackets_ = 0;
  std::size_t heldLineBytes_ = 0;
  std::size_t headerBytes_ = 0;     // IP and TCP headers of the first segment
  std::size_t segmentSize_ = 0;     // data bytes of the first segment
  std::uint32_t nextSequence_ = 0;
  std::uint16_t nextId_ = 0;
};

}  // namespace corvane::dialup
