// What a broken or hostile device can put on a SLIP line, one piece at a
// time: noise, frames too long, bad escapes, runs of END, packets with bad
// IPv4 headers, forged sources, packets cut short. Every piece ends with an
// END, so the device's next frame (which starts with one) arrives whole.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace corvane::soak {

enum class Hostile {
  Noise,          // random bytes
  TooLong,        // a frame beyond any receive limit
  BadEscape,      // ESC followed by a byte that means nothing
  AbortedFrame,   // a frame that ends in ESC END
  EndStorm,       // END after END
  BadHeader,      // a packet whose version, header length, total length or checksum is wrong
  ForgedSource,   // a well-formed packet from an address the link does not route to the line
  Truncated,      // a well-formed packet cut short
  Count
};

const char* Name(Hostile kind);

class HostileBytes {
 public:
  // `peer` and `local`: the device's and the PC's addresses (host order).
  HostileBytes(std::uint32_t seed, std::uint32_t peer, std::uint32_t local);

  // The next piece, of a kind chosen at random; counted in Fed().
  std::string Next();

  struct Tally {
    std::size_t pieces = 0;
    std::size_t bytes = 0;
  };
  const std::array<Tally, static_cast<std::size_t>(Hostile::Count)>& Fed() const { return fed_; }

 private:
  std::string Make(Hostile kind);
  std::string Packet(std::uint32_t source, std::size_t payload);
  std::size_t Between(std::size_t low, std::size_t high);

  std::mt19937 random_;
  std::uint32_t peer_;
  std::uint32_t local_;
  std::array<Tally, static_cast<std::size_t>(Hostile::Count)> fed_{};
};

// SLIP framing (RFC 1055) of `packet`, END first and last.
std::string Framed(const std::string& packet);

}  // namespace corvane::soak
