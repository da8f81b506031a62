// Joining TCP segments from the line for the interface: which runs join,
// and that what is written holds exactly the bytes that arrived, in order,
// with headers the kernel accepts as they are.
#include "dialup/segment_coalescer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "dialup/internet_checksum.h"
#include "tcp_segment.h"

namespace {

using corvane::dialup::OffloadHeader;
using corvane::dialup::SegmentCoalescer;
using namespace corvane::testing;

// Fixed device and PC addresses for every Flow; kTimestamps is the TCP option block each segment
// carries unless a case changes it.
constexpr std::uint32_t kDevice = 0x0AD50702, kPc = 0x0AD50701;
const Bytes kTimestamps = {1, 1, 8, 10, 0, 0, 0, 7, 0, 0, 0, 9};

// Consecutive segments of one connection from the device.
struct Flow {
  // next is the template for the following segment. Segment copies it and fills size bytes of data
  // seeded with the current sequence number. It then advances sequence by size and the IP
  // identifier by one, so successive calls yield a contiguous run.
  TcpSegmentSpec next{kDevice, kPc, 80, 40000, 1000, 5000, kAck, 300, 502, kTimestamps, {}};
  Bytes Segment(std::size_t size, std::uint8_t flags = kAck) {
    TcpSegmentSpec s = next;
    s.flags = flags;
    s.data = NumberedData(size, next.sequence);
    next.sequence += static_cast<std::uint32_t>(size);
    ++next.id;
    return TcpSegment(s);
  }
};

struct Written {
  OffloadHeader header;
  Bytes packet;
  std::size_t packets;
  std::size_t lineBytes;
};

// A packet's line cost is its size plus 7; each write's lineBytes must equal the sum over the
// packets it covers.
std::size_t LineBytes(const Bytes& packet) { return packet.size() + 7; }

// Runs packets through one SegmentCoalescer and records each write the callback receives; Flush
// emits whatever run is still held, so the last group is written too.
std::vector<Written> Coalesce(const std::vector<Bytes>& packets, bool joining = true) {
  std::vector<Written> out;
  SegmentCoalescer c([&](const OffloadHeader& h, std::span<const std::uint8_t> p, std::size_t n, std::size_t line) {
    out.push_back({h, Bytes(p.begin(), p.end()), n, line});
  });
  if (!joining) c.StopJoining();
  for (const Bytes& p : packets) c.Add(p, LineBytes(p));
  c.Flush();
  return out;
}

// Assumes a 20-byte IPv4 header: byte 32 holds the TCP data-offset nibble, counted in 32-bit
// words.
std::size_t TcpHeaderEnd(const Bytes& p) { return 20 + (p[32] >> 4) * 4u; }

// A joined write against the segments it stands for: the first one's
// headers, everyone's data in order, checksums the kernel can complete.
void ExpectJoinedFrom(const Written& w, const std::vector<Bytes>& parts) {
  const Bytes& first = parts.front();
  const std::size_t headerEnd = TcpHeaderEnd(first);
  EXPECT_EQ(w.header.flags, corvane::dialup::kOffloadNeedsChecksum);
  EXPECT_EQ(w.header.gsoType, corvane::dialup::kOffloadTcpV4);
  EXPECT_EQ(w.header.headerLength, headerEnd);
  EXPECT_EQ(w.header.segmentSize, first.size() - headerEnd);
  EXPECT_EQ(w.header.checksumStart, 20);
  EXPECT_EQ(w.header.checksumOffset, 16);
  // The IP total length must cover the whole joined packet.
  EXPECT_EQ((w.packet[2] << 8 | w.packet[3]), static_cast<int>(w.packet.size()));
  EXPECT_TRUE(IpChecksumHolds(w.packet));
  for (std::size_t i = 0; i < headerEnd; ++i) {
    // Skipped bytes may differ from the first segment: total length, IP checksum, TCP flags and
    // TCP checksum.
    if (i == 2 || i == 3 || i == 10 || i == 11 || i == 33 || i == 36 || i == 37) continue;
    EXPECT_EQ(w.packet[i], first[i]) << "header byte " << i;
  }
  EXPECT_EQ(w.packet[33], parts.back()[33]) << "flags: the last segment's PSH";
  Bytes data;
  for (const Bytes& p : parts) data.insert(data.end(), p.begin() + TcpHeaderEnd(p), p.end());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), w.packet.begin() + headerEnd, w.packet.end()) &&
              data.size() == w.packet.size() - headerEnd);
  // What the kernel does with NEEDS_CSUM: sum from checksumStart, the
  // pseudo-header's sum already in the field, and store the complement.
  Bytes completed = w.packet;
  Put16(completed, 36, static_cast<std::uint16_t>(~PlainChecksum(completed, 20, completed.size())));
  EXPECT_TRUE(TcpChecksumHolds(completed));
}

// Every packet arrives exactly once and in order, grouped as `groups` says.
void ExpectWritten(const std::vector<Written>& writes, const std::vector<Bytes>& in,
                   const std::vector<std::size_t>& groups) {
  std::vector<std::size_t> seen;
  for (const Written& w : writes) seen.push_back(w.packets);
  ASSERT_EQ(seen, groups);
  std::size_t next = 0;
  for (const Written& w : writes) {
    std::vector<Bytes> parts(in.begin() + static_cast<std::ptrdiff_t>(next),
                             in.begin() + static_cast<std::ptrdiff_t>(next + w.packets));
    EXPECT_EQ(w.lineBytes, std::accumulate(parts.begin(), parts.end(), std::size_t{0},
                                           [](std::size_t s, const Bytes& p) { return s + LineBytes(p); }));
    if (w.packets == 1) {
      // A lone packet carries an all-zero offload header, checked by OR-ing flags, type and
      // segment size.
      EXPECT_EQ(w.header.flags | w.header.gsoType | w.header.segmentSize, 0);
      EXPECT_EQ(w.packet, parts.front()) << "a packet alone goes on untouched";
    } else {
      ExpectJoinedFrom(w, parts);
    }
    next += w.packets;
  }
}

TEST(SegmentCoalescer, JoinsOnlyWhatContinuesOneConnection) {
  struct Case {
    const char* name;
    std::vector<Bytes> in;
    std::vector<std::size_t> groups;
  };
  std::vector<Case> cases;
  {
    Flow f;
    cases.push_back({"full segments of one connection", {f.Segment(954), f.Segment(954), f.Segment(954)}, {3}});
  }
  {
    Flow f;
    // The 100-byte segment joins the run it ends as its third member, and the next two form a new
    // run.
    cases.push_back({"a short segment ends the run",
                     {f.Segment(954), f.Segment(954), f.Segment(100), f.Segment(954), f.Segment(954)}, {3, 2}});
  }
  {
    Flow f;
    cases.push_back({"PSH ends the run and stays on it",
                     {f.Segment(954), f.Segment(954, kAck | kPush), f.Segment(954), f.Segment(954)}, {2, 2}});
  }
  {
    Flow f;
    Bytes a = f.Segment(954), b = f.Segment(954);
    f.next.sequence += 954;  // a segment lost on the way
    cases.push_back({"a gap in the sequence", {a, b, f.Segment(954), f.Segment(954)}, {2, 2}});
  }
  {
    Flow f, g;
    g.next.destinationPort = 40001;
    // Only adjacent segments join. The other connection's segment breaks the run, and the fourth
    // segment, though it continues the first flow, goes alone as the last packet.
    cases.push_back({"another connection in between",
                     {f.Segment(954), f.Segment(954), g.Segment(954), f.Segment(954)}, {2, 1, 1}});
  }
  {
    Flow f;
    Bytes a = f.Segment(954);
    f.next.options[11] = 10;  // a later timestamp
    cases.push_back({"other TCP options", {a, f.Segment(954)}, {1, 1}});
  }
  {
    Flow f;
    Bytes a = f.Segment(954);
    f.next.id += 5;
    cases.push_back({"an IP identifier that does not follow", {a, f.Segment(954)}, {1, 1}});
  }
  {
    Flow f;
    Bytes a = f.Segment(954);
    f.next.acknowledgement += 1;
    cases.push_back({"another acknowledgement", {a, f.Segment(954)}, {1, 1}});
  }
  {
    Flow f;
    Bytes syn = f.Segment(0, kSyn);
    Bytes a = f.Segment(954), b = f.Segment(954);
    Bytes fin = f.Segment(954, kAck | kFin);
    // udp, withIpOptions and fragment are copies of a with one header byte changed: protocol 17, a
    // header length of six words, and a fragment flag. Each travels alone, while a and b still
    // join between syn and fin.
    Bytes udp = a;
    udp[9] = 17;
    SealSegment(udp);
    Bytes withIpOptions = a;
    withIpOptions[0] = 0x46;
    Bytes fragment = a;
    fragment[6] = 0x20;  // more fragments
    SealSegment(fragment);
    cases.push_back({"SYN, FIN, UDP, IP options and fragments travel alone, in their place",
                     {syn, a, b, fin, udp, withIpOptions, fragment}, {1, 2, 1, 1, 1, 1}});
  }
  {
    Flow f;
    std::vector<Bytes> in;
    // Each segment is 1500 bytes, 52 of header and 1448 of data. Joining 45 gives 52 + 45 × 1448 =
    // 65212 bytes, while a 46th would reach 66660, past 65535.
    for (int i = 0; i < 50; ++i) in.push_back(f.Segment(1448));
    cases.push_back({"no joined packet over 65535 bytes", in, {45, 5}});
  }
  {
    Flow f;
    std::vector<Bytes> in;
    // 100-byte segments stay far below the size limit, so the cap of 64 alone splits 70 into 64
    // and 6.
    for (int i = 0; i < 70; ++i) in.push_back(f.Segment(100));
    cases.push_back({"no more than 64 segments joined", in, {64, 6}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectWritten(Coalesce(c.in), c.in, c.groups);
  }
}

// The line has no checksum of its own: a byte it spoilt is caught by TCP's
// checksum only, which a joined packet no longer carries. So a spoilt
// segment must reach the kernel alone and as it came, to be dropped there.
TEST(SegmentCoalescer, ASpoiltSegmentGoesAloneAndUntouched) {
  Flow f;
  std::vector<Bytes> in;
  for (int i = 0; i < 6; ++i) in.push_back(f.Segment(954));
  // A bad segment is written alone and splits the run around it: the first gives {1,5}, the third
  // {2,1,3} and the last {5,1}.
  for (std::size_t spoilt : {std::size_t{0}, std::size_t{2}, std::size_t{5}}) {
    SCOPED_TRACE("segment " + std::to_string(spoilt));
    std::vector<Bytes> line = in;
    // Flipping one data bit spoils the TCP checksum, which the next line asserts.
    line[spoilt][500] ^= 0x20;
    ASSERT_FALSE(TcpChecksumHolds(line[spoilt]));
    std::vector<std::size_t> groups = spoilt == 0 ? std::vector<std::size_t>{1, 5}
                                      : spoilt == 2 ? std::vector<std::size_t>{2, 1, 3}
                                                    : std::vector<std::size_t>{5, 1};
    ExpectWritten(Coalesce(line), line, groups);
  }
}

TEST(SegmentCoalescer, AfterStopJoiningEveryPacketGoesAlone) {
  Flow f;
  std::vector<Bytes> in = {f.Segment(954), f.Segment(954), f.Segment(954)};
  ExpectWritten(Coalesce(in, false), in, {1, 1, 1});
}

TEST(InternetChecksum, AgreesWithTheSumByBytePairs) {
  // Odd and even lengths, including zero and one, each summed with and without a starting sum
  // wider than 16 bits.
  for (std::size_t size : {0, 1, 2, 7, 8, 9, 20, 1501}) {
    Bytes b = NumberedData(size, static_cast<std::uint32_t>(size));
    EXPECT_EQ(corvane::dialup::OnesComplementSum(b), PlainChecksum(b, 0, b.size())) << size << " bytes";
    EXPECT_EQ(corvane::dialup::OnesComplementSum(b, 0x1FFFE), PlainChecksum(b, 0, b.size(), 0x1FFFE)) << size;
  }
}

}  // namespace
