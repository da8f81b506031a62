#include "dialup/internet_checksum.h"

#include <arpa/inet.h>

#include <cstring>

namespace corvane::dialup {
namespace {

std::uint16_t Fold(std::uint64_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(sum);
}

}  // namespace

// Summed in the machine's own byte order eight bytes at a time, then
// swapped once: the ones' complement sum does not depend on the order the
// words are added in, and byte swapping commutes with it (RFC 1071, 2.B).
// Every packet of a fast line passes through here, so this is the loop
// that matters.
std::uint16_t OnesComplementSum(std::span<const std::uint8_t> bytes, std::uint32_t sum) {
  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t native = 0;
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    native += (word & 0xFFFFFFFF) + (word >> 32);
  }
  for (; left >= 2; at += 2, left -= 2) {
    std::uint16_t half;
    std::memcpy(&half, at, sizeof half);
    native += half;
  }
  if (left) {
    std::uint16_t padded = 0;
    std::memcpy(&padded, at, 1);
    native += padded;
  }
  return Fold(std::uint64_t{ntohs(Fold(native))} + sum);
}

std::uint16_t TcpPseudoHeaderSum(std::uint32_t source, std::uint32_t destination, std::size_t tcpLength) {
  std::uint64_t sum = (source >> 16) + (source & 0xFFFF) + (destination >> 16) + (destination & 0xFFFF) +
                      6 + tcpLength;
  return Fold(sum);
}

}  // namespace corvane::dialup
