// The packet pump between a line and an interface, on socket pairs that
// stand in for both: what reaches the interface from the line (receive
// limit, first-frame recovery, source filter) and what reaches the line
// from the interface (IPv4 only).
#include "dialup/packet_pump.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dialup/first_frame_recovery.h"
#include "dialup/ipv4_packet.h"
#include "dialup/slip_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kLocal = 0x0AD50701;   // 10.213.7.1
constexpr std::uint32_t kRemote = 0x0AD50702;  // 10.213.7.2

// An IPv4 packet with a valid header checksum and `size` bytes in all.
Bytes Packet(std::uint32_t source, std::uint32_t destination, std::size_t size, std::uint8_t fill = 0x5A) {
  // The fill is the payload; with 0xC0 or 0xDB every payload byte needs a SLIP escape.
  Bytes p(size, fill);
  p[0] = 0x45;
  p[1] = 0;
  // The total length equals size, so whole-packet checks accept it; size must be at least 20.
  p[2] = static_cast<std::uint8_t>(size >> 8);
  p[3] = static_cast<std::uint8_t>(size);
  p[4] = p[5] = p[6] = p[7] = 0;
  p[8] = 64;
  p[9] = 17;
  // The checksum field must be zero while the header is summed.
  p[10] = p[11] = 0;
  for (int i = 0; i < 4; ++i) {
    // Big-endian: kRemote becomes the bytes 0A D5 07 02 at offset 12.
    p[12 + i] = static_cast<std::uint8_t>(source >> (24 - 8 * i));
    p[16 + i] = static_cast<std::uint8_t>(destination >> (24 - 8 * i));
  }
  std::uint32_t sum = 0;
  // A one's-complement sum of the ten 16-bit header words, with carries folded back in; storing
  // its complement makes the receiver's sum come to 0xFFFF.
  for (int i = 0; i < 20; i += 2) sum += (p[i] << 8) | p[i + 1];
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  p[10] = static_cast<std::uint8_t>(~sum >> 8);
  p[11] = static_cast<std::uint8_t>(~sum);
  return p;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A frame as a peer sends it; `leadingEnd` false is how a peer that greets
// the line sends its first packet.
Bytes Framed(const Bytes& content, bool leadingEnd = true) {
  Bytes line;
  corvane::dialup::slip::AppendFrame(content, line);
  // Drops the leading END byte that AppendFrame writes, as a peer that greets the line does.
  if (!leadingEnd) line.erase(line.begin());
  return line;
}

// The pump between two socket pairs, run until everything written to the
// line has been handled.
class PumpBench {
 public:
  explicit PumpBench(corvane::dialup::PumpSettings settings) : settings_(std::move(settings)) {
    // The line is a byte stream like a serial port, while the tun side is SOCK_SEQPACKET, so each
    // write and read is one whole packet, as on a tun device.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, line_) != 0 ||
        socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, tun_) != 0 ||
        pipe2(stop_, O_CLOEXEC) != 0)
      throw std::runtime_error("no sockets for the pump bench");
    // settings_ is declared before thread_, so it is built before the pump starts reading it.
    thread_ = std::thread([this] {
      corvane::dialup::RunPacketPump(line_[0], tun_[0], stop_[0], settings_, &counters_);
    });
  }
  ~PumpBench() {
    // Joins before closing, so the pump never sees its descriptors closed under it.
    Stop();
    for (int fd : {line_[0], line_[1], tun_[0], tun_[1], stop_[0], stop_[1]}) close(fd);
  }

  // An ASSERT inside a void helper only ends the helper, not the test.
  void FromPeer(const Bytes& bytes) { ASSERT_EQ(write(line_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void FromSystem(const Bytes& packet) { ASSERT_EQ(write(tun_[1], packet.data(), packet.size()), static_cast<ssize_t>(packet.size())); }

  // Packets the pump handed to the interface, once the line is drained.
  std::vector<Bytes> Delivered() {
    std::vector<Bytes> out;
    for (;;) {
      pollfd p{tun_[1], POLLIN, 0};
      // 300 ms of silence is taken to mean the pump has handled everything written so far.
      if (poll(&p, 1, 300) <= 0) return out;
      // Larger than any IPv4 packet, so a seqpacket read is never cut short.
      Bytes packet(70000);
      ssize_t n = read(tun_[1], packet.data(), packet.size());
      if (n <= 0) return out;
      packet.resize(static_cast<std::size_t>(n));
      out.push_back(packet);
    }
  }
  Bytes OnLine() {
    Bytes out;
    for (;;) {
      pollfd p{line_[1], POLLIN, 0};
      if (poll(&p, 1, 300) <= 0) return out;
      std::uint8_t buffer[4096];
      // A stream has no boundaries, so reads are concatenated and framing is left to the caller.
      ssize_t n = read(line_[1], buffer, sizeof buffer);
      if (n <= 0) return out;
      out.insert(out.end(), buffer, buffer + n);
    }
  }
  const corvane::dialup::PumpCounters& Stop() {
    // The guard lets the destructor call Stop again after a test already has.
    if (thread_.joinable()) {
      (void)!write(stop_[1], "x", 1);
      thread_.join();
    }
    // Read only after the join, so every counter the pump wrote is complete.
    return counters_;
  }

 private:
  corvane::dialup::PumpSettings settings_;
  int line_[2], tun_[2], stop_[2];
  corvane::dialup::PumpCounters counters_;
  std::thread thread_;
};

corvane::dialup::PumpSettings Settings(std::size_t maxFrame = 1500) {
  corvane::dialup::PumpSettings s;
  s.maxFrame = maxFrame;
  s.local = kLocal;
  // An all-ones mask admits exactly the remote's address and nothing behind it.
  s.sources = {{kRemote, ~0u}};
  return s;
}

const std::string kGreeting =
    "Welcome to the device.\r\nType five zeroes to leave.\r\n[SLIP, MTU 1500]\r\nReady ...\r\n";

TEST(FirstFrameRecovery, TableOfFirstFrames) {
  const Bytes reply = Packet(kRemote, kLocal, 84);
  Bytes damaged = reply;
  // Flipping the checksum byte makes the whole header invalid, so no valid packet remains in the
  // frame.
  damaged[10] ^= 0xFF;  // header checksum no longer adds up
  struct Case {
    const char* name;
    std::vector<Bytes> stream;  // what the peer sends, in order
    std::vector<Bytes> delivered;
    std::uint64_t recovered;
  };
  // Recovery looks for a valid packet addressed to the local address at the end of a damaged first
  // frame; a tail sent to any other address, a later frame, or a first frame that is already good
  // gets no recovery.
  const std::vector<Case> cases = {
      {"greeting and packet in one frame", {Framed(Concat(Text(kGreeting), reply), false)}, {reply}, 1},
      {"line noise and packet", {Framed(Concat(Bytes{0x01, 0xFF, 0x45, 0x00, 0x13}, reply), false)}, {reply}, 1},
      {"damaged packet with no valid tail", {Framed(Concat(Text(kGreeting), damaged), false)}, {}, 0},
      {"tail addressed to someone else",
       {Framed(Concat(Text(kGreeting), Packet(kRemote, kLocal + 7, 84)), false)}, {}, 0},
      {"after the first good frame nothing is recovered",
       {Framed(reply), Framed(Concat(Text(kGreeting), reply), false)}, {reply}, 0},
      {"a good first frame needs no recovery", {Framed(reply)}, {reply}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PumpBench pump(Settings());
    for (const Bytes& b : c.stream) pump.FromPeer(b);
    EXPECT_EQ(pump.Delivered(), c.delivered);
    EXPECT_EQ(pump.Stop().framesRecovered, c.recovered);
  }
}

TEST(FirstFrameRecovery, TextNeverPassesForAPacket) {
  // Every printable text leaves a total-length field of 8224 or more.
  std::string text;
  // 7919 and 95 share no factor, so the text cycles through every printable character from 0x20 to
  // 0x7E.
  for (int i = 0; i < 4000; ++i) text += static_cast<char>(0x20 + (i * 7919) % 95);
  text += "\r\n";
  // Any two printable bytes read as a total length of at least 0x2020, which is 8224, while the
  // whole text is only 4002 bytes, so no tail can hold a whole packet.
  EXPECT_FALSE(corvane::dialup::FindPacketTail(Text(text), kLocal));
}

TEST(PacketPump, ReceivesFramesUpToTheLimitAndCountsLongerOnes) {
  // An entry MTU of 296 still hears a 1500-byte packet from a standard peer.
  const std::size_t limit = corvane::dialup::ReceiveLimit(296);
  // Of the two values shown, the small MTU is raised to 1500 and 1006 doubles to 2012.
  EXPECT_EQ(limit, 1500u);
  EXPECT_EQ(corvane::dialup::ReceiveLimit(1006), 2012u);
  const Bytes largest = Packet(kRemote, kLocal, limit);
  const Bytes tooLong = Packet(kRemote, kLocal, limit + 1);
  const Bytes small = Packet(kRemote, kLocal, 40);
  PumpBench pump(Settings(limit));
  // The frame one byte over the limit is dropped and counted, and the small frame after it shows
  // that the pump stays in step.
  pump.FromPeer(Concat(Concat(Framed(largest), Framed(tooLong)), Framed(small)));
  EXPECT_EQ(pump.Delivered(), (std::vector<Bytes>{largest, small}));
  EXPECT_EQ(pump.Stop().framesTooLong, 1u);
}

TEST(PacketPump, OnlyTheRemoteAndTheNetworksBehindItMaySend) {
  auto behind = corvane::dialup::ParseNetwork("10.1.0.0/16");
  ASSERT_TRUE(behind);
  struct Case {
    const char* name;
    std::vector<corvane::dialup::Network> networks;
    std::uint32_t source;
    bool delivered;
  } cases[] = {
      {"the remote address", {}, kRemote, true},
      {"a forged source", {}, 0x7F000001, false},
      {"a host behind the device, not listed", {}, 0x0A010203, false},
      {"a host in a listed network", {*behind}, 0x0A010203, true},
      {"just outside the listed network", {*behind}, 0x0A020203, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = Settings();
    // Listed networks are added after the remote's own exact match.
    settings.sources.insert(settings.sources.end(), c.networks.begin(), c.networks.end());
    PumpBench pump(settings);
    Bytes packet = Packet(c.source, kLocal, 60);
    pump.FromPeer(Framed(packet));
    EXPECT_EQ(pump.Delivered().size(), c.delivered ? 1u : 0u);
    // Each refused packet counts once as a foreign source.
    EXPECT_EQ(pump.Stop().foreignSources, c.delivered ? 0u : 1u);
  }
}

TEST(PacketPump, OnlyIPv4GoesOntoTheLine) {
  Bytes ipv6(48, 0);
  ipv6[0] = 0x60;  // a router solicitation's shape is enough: version 6
  const Bytes ipv4 = Packet(kLocal, kRemote, 60);
  PumpBench pump(Settings());
  pump.FromSystem(ipv6);
  pump.FromSystem(ipv4);
  // The IPv6 packet is dropped, so only the IPv4 frame reaches the line.
  EXPECT_EQ(pump.OnLine(), Framed(ipv4));
  EXPECT_EQ(pump.Stop().notIPv4FromInterface, 1u);
}

TEST(PacketPump, CountsWhatTheLineCarriedAndWhyFramesWereDropped) {
  const Bytes reply = Packet(kRemote, kLocal, 84, 0xC0);  // every END in it escaped
  Bytes badChecksum = reply;
  badChecksum[10] ^= 0xFF;
  const Bytes noise(300, 0x55);
  // In SLIP, ESC (0xDB) must be followed by one of two codes; here it is followed by 0x02, so the
  // three bytes between the ENDs are damaged and counted as outside.
  const Bytes badEscape = {0xC0, 0x01, 0xDB, 0x02, 0xC0};
  using Counters = corvane::dialup::LinkCounters;
  auto expect = [](std::uint64_t packets, std::uint64_t outside, Counters drops) {
    drops.packetsFromLine = packets;
    drops.bytesOutsideFrames = outside;
    return drops;
  };
  struct Case {
    const char* name;
    std::vector<Bytes> stream;
    Counters counted;  // bytesFromLine is the stream's length
  };
  const std::vector<Case> cases = {
      {"good frames only", {Framed(reply), Framed(reply)}, expect(2, 0, {})},
      {"noise, then a good frame", {noise, Framed(reply)}, expect(1, 300, {.framesNotIPv4 = 1})},
      {"an escape that means nothing", {Framed(reply), badEscape}, expect(1, 3, {.framesDamaged = 1})},
      {"a wrong header checksum", {Framed(reply), Framed(badChecksum)},
       expect(1, Framed(badChecksum).size() - 2, {.framesNotIPv4 = 1})},
      {"a frame too long", {Framed(Packet(kRemote, kLocal, 1600))}, expect(0, 1600, {.framesTooLong = 1})},
      {"noise with no END at all", {noise}, expect(0, 300, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PumpBench pump(Settings());
    std::uint64_t sent = 0;
    for (const Bytes& b : c.stream) {
      pump.FromPeer(b);
      sent += b.size();
    }
    // Drains the interface so the pump has handled every byte before Stop.
    pump.Delivered();
    Counters want = c.counted;
    want.bytesFromLine = sent;
    // Compares text summaries, so a mismatch prints every counter at once.
    EXPECT_EQ(corvane::dialup::CountersSummary(pump.Stop()), corvane::dialup::CountersSummary(want));
  }
}

TEST(PacketPump, CountsWhatWentOntoTheLine) {
  // Each 0xDB becomes two bytes on the line, so the byte count shows the escaping.
  const Bytes packet = Packet(kLocal, kRemote, 60, 0xDB);  // escapes make the frame longer
  PumpBench pump(Settings());
  pump.FromSystem(packet);
  pump.FromSystem(packet);
  EXPECT_EQ(pump.OnLine().size(), 2 * Framed(packet).size());
  const auto& counted = pump.Stop();
  EXPECT_EQ(counted.packetsToLine, 2u);
  EXPECT_EQ(counted.bytesToLine, 2 * Framed(packet).size());
}

// Notes and reports arrive on the pump's thread.
struct Heard {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> notes;
  corvane::dialup::LinkCounters reported;

  corvane::dialup::PumpSettings Hooked(corvane::dialup::PumpSettings s) {
    // Shortened from their normal values so the test runs in well under a second.
    s.noFrameHintMs = 200;
    s.reportIntervalMs = 50;
    s.note = [this](const std::string& n) {
      std::lock_guard lock(mutex);
      notes.push_back(n);
      changed.notify_all();
    };
    s.report = [this](const corvane::dialup::LinkCounters& c) {
      std::lock_guard lock(mutex);
      reported = c;
      changed.notify_all();
    };
    return s;
  }
  // Waits (boundedly, so a broken pump fails instead of hanging) for `done`.
  template <class Done>
  bool WaitFor(Done done) {
    std::unique_lock lock(mutex);
    // The predicate is checked under the lock before each wait; the result is false if 5 s pass.
    return changed.wait_for(lock, std::chrono::seconds(5), done);
  }
};

TEST(PacketPump, BytesWithNoValidFrameAreReportedAndHintedOnce) {
  Heard heard;
  PumpBench pump(heard.Hooked(Settings()));
  // 500 bytes with no END: no frame ever starts, so the hint fires after its delay.
  pump.FromPeer(Bytes(500, 0x55));
  ASSERT_TRUE(heard.WaitFor([&] { return !heard.notes.empty(); })) << "no hint";
  // Past the receive limit the frame is dropped and its bytes are outside.
  pump.FromPeer(Bytes(1500, 0x55));
  ASSERT_TRUE(heard.WaitFor([&] { return heard.reported.bytesFromLine == 2000; }))
      << "the report never caught up: " << heard.reported.bytesFromLine;
  EXPECT_EQ(heard.reported.bytesOutsideFrames, 2000u);
  EXPECT_EQ(heard.reported.framesTooLong, 1u);
  pump.Stop();
  // The second burst adds to the counters but must not repeat the hint.
  EXPECT_EQ(heard.notes, std::vector<std::string>{corvane::dialup::kNoFrameHint});
}

TEST(PacketPump, AGoodFrameStopsTheHint) {
  Heard heard;
  PumpBench pump(heard.Hooked(Settings()));
  // A greeting before the peer speaks SLIP is not a wrong speed.
  pump.FromPeer(Concat(Text(kGreeting), Framed(Packet(kRemote, kLocal, 60))));
  pump.Delivered();
  ASSERT_TRUE(heard.WaitFor([&] { return heard.reported.packetsFromLine == 1; }));
  // Wait out the hint's delay twice over: the pump must stay quiet.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  pump.Stop();
  EXPECT_TRUE(heard.notes.empty()) << heard.notes.front();
}

TEST(Networks, ParsedAsWrittenOrRefused) {
  struct Case {
    const char* text;
    bool valid;
    std::uint32_t address, mask;
  } cases[] = {
      {"10.1.0.0/16", true, 0x0A010000, 0xFFFF0000}, {"192.0.2.7", true, 0xC0000207, 0xFFFFFFFF},
      {"0.0.0.0/0", true, 0, 0},                     {"10.1.0.1/16", false, 0, 0},
      {"10.1.0.0/33", false, 0, 0},                  {"10.1.0.0/", false, 0, 0},
      {"10.1.0/16", false, 0, 0},                    {"10.1.0.0/1x", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto n = corvane::dialup::ParseNetwork(c.text);
    ASSERT_EQ(n.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(n->address, c.address);
      EXPECT_EQ(n->mask, c.mask);
    }
  }
}

}  // namespace
