// The SLIP decoder (RFC 1055) on whatever a line delivers. Properties: no
// frame is longer than the limit; every decoded frame, framed again, decodes
// to itself; and the input taken as one packet survives framing and decoding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dialup/slip_codec.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kMaxFrame = 1500;

std::vector<std::vector<std::uint8_t>> Decoded(std::span<const std::uint8_t> bytes) {
  corvane::dialup::slip::Decoder decoder(kMaxFrame);
  std::vector<std::vector<std::uint8_t>> frames;
  decoder.Feed(bytes, [&](std::span<const std::uint8_t> frame) { frames.emplace_back(frame.begin(), frame.end()); });
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  for (const auto& frame : Decoded(input)) {
    corvane::fuzz::Check(!frame.empty() && frame.size() <= kMaxFrame, "frames are whole and within the limit");
    std::vector<std::uint8_t> framed;
    corvane::dialup::slip::AppendFrame(frame, framed);
    const auto again = Decoded(framed);
    corvane::fuzz::Check(again.size() == 1 && again[0] == frame, "a frame survives framing again");
  }
  if (size > 0 && size <= kMaxFrame) {
    std::vector<std::uint8_t> framed;
    corvane::dialup::slip::AppendFrame(input, framed);
    const auto packets = Decoded(framed);
    corvane::fuzz::Check(packets.size() == 1 && std::equal(packets[0].begin(), packets[0].end(), input.begin(), input.end()),
                "any packet survives framing and decoding");
  }
  return 0;
}
