/*
 * Builds the pieces a hostile device might write to a SLIP line, each a string of raw bytes ending
 * in END. Next picks a kind uniformly from the seeded generator, has Make build it and adds the
 * piece to that kind's tally, so one seed always yields the same stream. Most kinds wrap a UDP
 * packet from Packet, whose IPv4 header is valid until Make damages it, in Framed's SLIP encoding.
 */
#include "hostile_bytes.h"

namespace corvane::soak {
namespace {

// These are SLIP's END and ESC bytes; 0xDC and 0xDD below are the codes that follow ESC for an END
// or ESC in the data.
constexpr char kEnd = '\xC0';
constexpr char kEsc = '\xDB';
// Beyond the receive limit of any MTU the link uses (twice 1500).
constexpr std::size_t kTooLong = 3100;

// Writes the low 16 bits of `value` big-endian at `at`; higher bits are dropped, and `at + 1` must
// lie inside `p`.
void PutWord(std::string& p, std::size_t at, std::uint32_t value) {
  p[at] = static_cast<char>(value >> 8);
  p[at + 1] = static_cast<char>(value);
}

void PutAddress(std::string& p, std::size_t at, std::uint32_t address) {
  PutWord(p, at, address >> 16);
  PutWord(p, at + 2, address & 0xFFFF);
}

// A one's-complement sum of big-endian 16-bit words with carries folded back in, then inverted: a
// sum of 0x1A2B3 folds to 0xA2B3 + 1 = 0xA2B4 and returns 0x5D4B.
std::uint16_t Checksum(const std::string& header) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < header.size(); i += 2)
    sum += static_cast<std::uint8_t>(header[i]) << 8 | static_cast<std::uint8_t>(header[i + 1]);
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

}  // namespace

const char* Name(Hostile kind) {
  switch (kind) {
    case Hostile::Noise: return "noise";
    case Hostile::TooLong: return "frames too long";
    case Hostile::BadEscape: return "bad escapes";
    case Hostile::AbortedFrame: return "aborted frames";
    case Hostile::EndStorm: return "END storms";
    case Hostile::BadHeader: return "bad IPv4 headers";
    case Hostile::ForgedSource: return "forged sources";
    case Hostile::Truncated: return "truncated packets";
    case Hostile::Count: break;
  }
  return "?";
}

// Each END or ESC inside is replaced by ESC and its code, so the bytes C0 41 become C0 DB DC 41 C0
// and the only bare ENDs are the two around the packet.
std::string Framed(const std::string& packet) {
  std::string out(1, kEnd);
  for (char c : packet) {
    if (c == kEnd) {
      out += kEsc;
      out += '\xDC';
    } else if (c == kEsc) {
      out += kEsc;
      out += '\xDD';
    } else {
      out += c;
    }
  }
  return out + kEnd;
}

HostileBytes::HostileBytes(std::uint32_t seed, std::uint32_t peer, std::uint32_t local)
    : random_(seed), peer_(peer), local_(local) {}

// Uniform over low to high with both ends included; low must not exceed high.
std::size_t HostileBytes::Between(std::size_t low, std::size_t high) {
  return std::uniform_int_distribution<std::size_t>(low, high)(random_);
}

std::string HostileBytes::Next() {
  const auto kind = static_cast<Hostile>(Between(0, static_cast<std::size_t>(Hostile::Count) - 1));
  std::string piece = Make(kind);
  auto& tally = fed_[static_cast<std::size_t>(kind)];
  ++tally.pieces;
  tally.bytes += piece.size();
  return piece;
}

// A UDP packet to the PC's discard port with a valid header.
std::string HostileBytes::Packet(std::uint32_t source, std::size_t payload) {
  std::string p(28 + payload, '\0');
  for (std::size_t i = 28; i < p.size(); ++i) p[i] = static_cast<char>(random_());
  p[0] = 0x45;
  PutWord(p, 2, static_cast<std::uint32_t>(p.size()));
  p[8] = 64;
  p[9] = 17;
  PutAddress(p, 12, source);
  PutAddress(p, 16, local_);
  PutWord(p, 10, Checksum(p.substr(0, 20)));
  PutWord(p, 20, 40000);
  PutWord(p, 22, 9);
  PutWord(p, 24, static_cast<std::uint32_t>(payload + 8));
  return p;
}

std::string HostileBytes::Make(Hostile kind) {
  switch (kind) {
    case Hostile::Noise: {
      std::string bytes(Between(1, 600), '\0');
      for (char& c : bytes) c = static_cast<char>(random_());
      return bytes + kEnd;
    }
    case Hostile::TooLong: {
      // Lengths run from 3100 to 5100 bytes, each byte at most 0xBF, so no END or ESC can end or
      // escape anything inside the frame.
      std::string bytes(kTooLong + Between(0, 2000), '\0');
      for (char& c : bytes) c = static_cast<char>(Between(0, 0xBF));  // below END and ESC
      return kEnd + bytes + kEnd;
    }
    case Hostile::BadEscape: {
      std::string frame = Framed(Packet(peer_, Between(0, 200)));
      // The pair lands somewhere after the leading END and no later than just before the trailing
      // one.
      frame.insert(Between(1, frame.size() - 1), std::string{kEsc, 'x'});
      return frame;
    }
    case Hostile::AbortedFrame: {
      std::string frame = Framed(Packet(peer_, Between(0, 200)));
      frame.insert(frame.size() - 1, 1, kEsc);
      return frame;
    }
    case Hostile::EndStorm: return std::string(Between(2, 2000), kEnd);
    case Hostile::BadHeader: {
      std::string packet = Packet(peer_, Between(0, 400));
      switch (Between(0, 3)) {
        case 0: packet[0] = 0x65; break;                                                  // version 6
        case 1: packet[0] = 0x43; break;                                                  // 12-byte header
        case 2: PutWord(packet, 2, static_cast<std::uint32_t>(packet.size() + Between(1, 9))); break;
        default: packet[10] = static_cast<char>(packet[10] ^ 0x5A); break;               // checksum
      }
      return Framed(packet);
    }
    case Hostile::ForgedSource: {
      // From TEST-NET-2 (RFC 5737), an address no entry of the test routes.
      return Framed(Packet(0xC6336400 | static_cast<std::uint32_t>(Between(1, 254)), Between(0, 400)));
    }
    case Hostile::Truncated: {
      std::string packet = Packet(peer_, Between(1, 400));
      // A payload of at least 1 keeps the packet at 29 bytes or more, and the cut keeps from 1
      // byte to all but one, always short of the length its header claims.
      return Framed(packet.substr(0, Between(1, packet.size() - 1)));
    }
    case Hostile::Count: break;
  }
  return std::string(1, kEnd);
}

}  // namespace corvane::soak
