// Joined TCP segments through a real TUN interface into a real socket: the
// kernel takes the offload header the pump writes, delivers every byte in
// order, and still drops a segment the line spoilt.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dialup/ipv4_packet.h"
#include "dialup/segment_coalescer.h"
#include "dialup/tun_interface.h"
#include "link_fixture.h"
#include "tcp_segment.h"

namespace corvane::dialup::testing {
namespace {

using namespace corvane::testing;

constexpr std::uint16_t kPort = 8080, kPeerPort = 40000;

// The device's end of one TCP connection, played by hand on the interface.
class HandPlayedPeer {
 public:
  explicit HandPlayedPeer(int tunFd)
      : tunFd_(tunFd), coalescer_([this](const OffloadHeader& h, std::span<const std::uint8_t> p, std::size_t n,
                                         std::size_t) {
          iovec parts[2] = {{const_cast<OffloadHeader*>(&h), sizeof h}, {const_cast<std::uint8_t*>(p.data()), p.size()}};
          ssize_t sent = writev(tunFd_, parts, 2);
          if (sent != static_cast<ssize_t>(sizeof h + p.size())) refused_ += n;
          if (n > 1) joinedWrites_ += 1;
        }) {
    spec_.source = *ParseIPv4(kDeviceAddress);
    spec_.destination = *ParseIPv4(kPcAddress);
    spec_.sourcePort = kPeerPort;
    spec_.destinationPort = kPort;
    spec_.sequence = 7000;
  }

  // SYN, the PC's SYN-ACK, ACK.
  bool Connect() {
    spec_.flags = kSyn;
    Send(TcpSegment(spec_));
    ++spec_.sequence;
    for (;;) {
      Bytes reply = Receive();
      if (reply.empty()) return false;
      if (reply.size() >= 40 && reply[9] == 6 && (reply[33] & (kSyn | kAck)) == (kSyn | kAck)) {
        spec_.acknowledgement = ((reply[24] << 24) | (reply[25] << 16) | (reply[26] << 8) | reply[27]) + 1u;
        break;
      }
    }
    spec_.flags = kAck;
    Send(TcpSegment(spec_));
    return true;
  }

  // The next `size` bytes of the stream as a segment (not sent).
  Bytes Next(std::size_t size) {
    ++spec_.id;
    spec_.data = NumberedData(size, spec_.sequence);
    Bytes segment = TcpSegment(spec_);
    spec_.sequence += static_cast<std::uint32_t>(size);
    return segment;
  }
  void Join(const std::vector<Bytes>& segments) {
    for (const Bytes& s : segments) coalescer_.Add(s, s.size());
    coalescer_.Flush();
  }
  std::size_t refused() const { return refused_; }
  std::size_t joinedWrites() const { return joinedWrites_; }

 private:
  void Send(const Bytes& packet) {
    const OffloadHeader none;
    iovec parts[2] = {{const_cast<OffloadHeader*>(&none), sizeof none},
                      {const_cast<std::uint8_t*>(packet.data()), packet.size()}};
    ASSERT_EQ(writev(tunFd_, parts, 2), static_cast<ssize_t>(sizeof none + packet.size()));
  }
  // The next packet the PC sends, without its offload header.
  Bytes Receive() {
    pollfd p{tunFd_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return {};
    OffloadHeader header;
    Bytes packet(70000);
    iovec parts[2] = {{&header, sizeof header}, {packet.data(), packet.size()}};
    const ssize_t n = readv(tunFd_, parts, 2);
    if (n < static_cast<ssize_t>(sizeof header)) return {};
    packet.resize(static_cast<std::size_t>(n) - sizeof header);
    return packet;
  }

  int tunFd_;
  TcpSegmentSpec spec_;
  SegmentCoalescer coalescer_;
  std::size_t refused_ = 0, joinedWrites_ = 0;
};

// Data that arrives on `fd` until `limitMs` pass without any.
Bytes ReadUntilQuiet(int fd, int limitMs) {
  Bytes got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, limitMs) != 1) return got;
    std::uint8_t buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.insert(got.end(), buffer, buffer + n);
  }
}

Bytes DataOf(const std::vector<Bytes>& segments) {
  Bytes data;
  for (const Bytes& s : segments) data.insert(data.end(), s.begin() + 20 + (s[32] >> 4) * 4, s.end());
  return data;
}

class JoinedSegments : public LinkTest {};

TEST_F(JoinedSegments, TheKernelDeliversThemWholeAndDropsASpoiltOne) {
  TunInterface tun;
  std::string problem;
  ASSERT_EQ(tun.Create({"", kPcAddress, kDeviceAddress, 1006}, problem), 0u) << problem;
  ASSERT_TRUE(tun.HasOffloadHeader());
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  inet_pton(AF_INET, kPcAddress, &address.sin_addr);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);

  HandPlayedPeer peer(tun.fd());
  ASSERT_TRUE(peer.Connect());
  pollfd ready{listener, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(connection, 0);

  // Sixteen full segments: one write, every byte in order.
  std::vector<Bytes> run;
  for (int i = 0; i < 16; ++i) run.push_back(peer.Next(954));
  peer.Join(run);
  EXPECT_EQ(peer.joinedWrites(), 1u);
  EXPECT_EQ(peer.refused(), 0u);
  EXPECT_EQ(ReadUntilQuiet(connection, 500), DataOf(run));

  // The third of five spoilt on the line: the socket gets the two before it
  // and nothing of the spoilt one; the two after it wait, joined, for the
  // sender to repeat the third.
  std::vector<Bytes> next;
  for (int i = 0; i < 5; ++i) next.push_back(peer.Next(954));
  const Bytes good = next[2];
  next[2][600] ^= 0x04;
  peer.Join(next);
  EXPECT_EQ(peer.joinedWrites(), 3u);
  EXPECT_EQ(ReadUntilQuiet(connection, 500), DataOf({next[0], next[1]}));
  peer.Join({good});
  EXPECT_EQ(ReadUntilQuiet(connection, 500), DataOf({good, next[3], next[4]}));
  close(connection);
  close(listener);
}

}  // namespace
}  // namespace corvane::dialup::testing
