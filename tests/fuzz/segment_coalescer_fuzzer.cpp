// Joining TCP segments from the line, on whatever packets a peer sends.
// Input: records of a two-byte length, a byte whose low bit asks for the
// record's IP and TCP checksums to be made right (so that runs that may
// join are reachable), and the packet. Properties: every packet comes out
// exactly once and in order; one alone is untouched; a joined one holds
// only segments whose own checksum held, their data in order, under the
// first one's headers, within 65535 bytes, with a checksum the kernel can
// complete.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "../dialup/tcp_segment.h"
#include "dialup/segment_coalescer.h"
#include "fuzz_check.h"

namespace {

using corvane::dialup::OffloadHeader;
using corvane::fuzz::Check;
using namespace corvane::testing;

std::vector<Bytes> Packets(std::span<const std::uint8_t> input) {
  std::vector<Bytes> packets;
  while (input.size() >= 3) {
    const std::size_t length = ((input[0] << 8) | input[1]) % 1600;
    const bool seal = input[2] & 1;
    input = input.subspan(3);
    Bytes p(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(std::min(length, input.size())));
    input = input.subspan(p.size());
    if (seal && p.size() >= 40 && p[0] == 0x45 && p[9] == 6) {
      Put16(p, 2, static_cast<std::uint32_t>(p.size()));
      SealSegment(p);
    }
    packets.push_back(p);
  }
  return packets;
}

std::size_t HeaderEnd(const Bytes& p) { return 20 + (p[32] >> 4) * 4u; }

void CheckJoined(const OffloadHeader& h, const Bytes& joined, std::span<const Bytes> parts) {
  const Bytes& first = parts.front();
  const std::size_t headerEnd = HeaderEnd(first);
  Check(joined.size() <= 65535 && h.headerLength == headerEnd, "a joined packet fits and says where data starts");
  Bytes data;
  for (const Bytes& p : parts) {
    Check(p.size() > 40 && p[0] == 0x45 && TcpChecksumHolds(p) && HeaderEnd(p) == headerEnd,
          "only plain TCP segments whose checksum holds join");
    data.insert(data.end(), p.begin() + static_cast<std::ptrdiff_t>(headerEnd), p.end());
  }
  Check(joined.size() == headerEnd + data.size() &&
            std::equal(data.begin(), data.end(), joined.begin() + static_cast<std::ptrdiff_t>(headerEnd)),
        "a joined packet holds every segment's data in order");
  for (std::size_t i = 0; i < headerEnd; ++i) {
    if (i == 2 || i == 3 || i == 10 || i == 11 || i == 33 || i == 36 || i == 37) continue;
    Check(joined[i] == first[i], "a joined packet keeps the first segment's headers");
  }
  Bytes completed = joined;
  Put16(completed, 36, static_cast<std::uint16_t>(~PlainChecksum(completed, 20, completed.size())));
  Check(IpChecksumHolds(joined) && TcpChecksumHolds(completed), "a joined packet's checksums come out right");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Bytes> in = Packets(std::span<const std::uint8_t>(data, size));
  std::size_t next = 0;
  corvane::dialup::SegmentCoalescer coalescer(
      [&](const OffloadHeader& h, std::span<const std::uint8_t> packet, std::size_t n, std::size_t lineBytes) {
        Check(n >= 1 && next + n <= in.size(), "no packet comes out that did not go in");
        const std::span<const Bytes> parts(in.data() + next, n);
        std::size_t line = 0;
        for (const Bytes& p : parts) line += p.size();
        Check(lineBytes == line, "line bytes add up");
        const Bytes out(packet.begin(), packet.end());
        if (n == 1) Check(out == parts.front() && h.gsoType == 0 && h.flags == 0, "a packet alone is untouched");
        else CheckJoined(h, out, parts);
        next += n;
      });
  for (const Bytes& p : in) coalescer.Add(p, p.size());
  coalescer.Flush();
  Check(next == in.size(), "every packet comes out");
  return 0;
}
