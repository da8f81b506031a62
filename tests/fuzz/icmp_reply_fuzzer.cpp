// ICMP replies as a socket hands them over: with the IP header (raw socket)
// or without (datagram socket). Properties: the checksum equals a reference
// of RFC 1071; only messages whose checksum is right are read; what is read
// lies inside the packet; and an echo request we build reads back as built.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "icmp/icmp_wire.h"

namespace {

using namespace corvane::platform::icmp;

// One's complement of the one's complement sum of the 16-bit big-endian
// words, an odd last byte padded with zero.
std::uint16_t ReferenceChecksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    sum += static_cast<std::uint64_t>(bytes[i]) << 8;
    if (i + 1 < bytes.size()) sum += bytes[i + 1];
  }
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

bool Inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void CheckMessage(std::span<const std::uint8_t> message) {
  const auto parsed = ParseIcmpMessage(message);
  if (!parsed) return;
  corvane::fuzz::Check(ReferenceChecksum(message) == 0, "only messages with a right checksum are read");
  corvane::fuzz::Check(Inside(parsed->data, message) && Inside(parsed->quoted, message), "what is read lies inside");
  if (IsErrorType(parsed->type)) QuotedEchoRequest(parsed->quoted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  corvane::fuzz::Check(InternetChecksum(input) == ReferenceChecksum(input), "the checksum follows RFC 1071");
  CheckMessage(input);
  if (const auto packet = ParseIpPacket(input)) {
    corvane::fuzz::Check(Inside(packet->payload, input), "the payload lies inside the packet");
    CheckMessage(packet->payload);
  }
  if (size >= 4) {
    const std::uint16_t identifier = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const std::uint16_t sequence = static_cast<std::uint16_t>(data[2] << 8 | data[3]);
    const auto request = BuildEchoRequest(identifier, sequence, input.subspan(4));
    const auto read = ParseIcmpMessage(request);
    corvane::fuzz::Check(read && read->type == kEchoRequest && read->identifier == identifier &&
                    read->sequence == sequence &&
                    std::equal(read->data.begin(), read->data.end(), input.begin() + 4, input.end()),
                "an echo request reads back as built");
  }
  return 0;
}
