// Recovering a link's first packet from a frame that starts with the peer's
// greeting. Input: one frame as the decoder delivered it. Properties: what
// is recovered is exactly what a plain search for the longest tail that is
// one whole IPv4 packet to this end finds, written here from the RFC 791
// header rules; and a packet after any greeting (the input, split by its
// first byte into greeting and payload) is never missed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dialup/first_frame_recovery.h"
#include "fuzz_check.h"

namespace {

using corvane::fuzz::Check;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t kLocal = 0x0AD50701;   // 10.213.7.1
constexpr std::uint32_t kRemote = 0x0AD50702;  // 10.213.7.2

std::uint16_t Word(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]); }

std::uint16_t HeaderSum(Bytes header) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < header.size(); i += 2) sum += Word(header, i);
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(sum);
}

bool PacketToUs(Bytes p) {
  if (p.size() < 20 || p[0] >> 4 != 4) return false;
  const std::size_t header = (p[0] & 0x0F) * 4u;
  if (header < 20 || header > p.size() || Word(p, 2) != p.size()) return false;
  const std::uint32_t to = std::uint32_t{Word(p, 16)} << 16 | Word(p, 18);
  return to == kLocal && HeaderSum(p.first(header)) == 0xFFFF;
}

std::optional<std::size_t> LongestPacketTail(Bytes frame) {
  for (std::size_t at = 1; at < frame.size(); ++at) {
    if (PacketToUs(frame.subspan(at))) return at;
  }
  return std::nullopt;
}

void Put(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[at + i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// A UDP packet from the peer to this end carrying `payload`.
std::vector<std::uint8_t> PacketFromPeer(Bytes payload) {
  std::vector<std::uint8_t> p(20);
  p[0] = 0x45;
  p[8] = 64;  // time to live
  p[9] = 17;  // UDP
  p.insert(p.end(), payload.begin(), payload.end());
  Put(p, 2, static_cast<std::uint32_t>(p.size()), 2);
  Put(p, 12, kRemote, 4);
  Put(p, 16, kLocal, 4);
  Put(p, 10, static_cast<std::uint16_t>(~HeaderSum(Bytes(p).first(20))), 2);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes input(data, size);
  const auto found = corvane::dialup::FindPacketTail(input, kLocal);
  Check(found == LongestPacketTail(input), "the recovered tail is the longest packet to this end");

  if (size < 2) return 0;
  const std::size_t greeting = std::min<std::size_t>(1 + data[0] % 64, size - 1);
  std::vector<std::uint8_t> frame(data + 1, data + 1 + greeting);
  const auto packet = PacketFromPeer(input.subspan(1 + greeting));
  frame.insert(frame.end(), packet.begin(), packet.end());
  const auto after = corvane::dialup::FindPacketTail(frame, kLocal);
  Check(after && *after <= greeting, "a packet after a greeting is found");
  Check(after == LongestPacketTail(frame), "a tail that starts in the greeting is itself a packet");
  return 0;
}
