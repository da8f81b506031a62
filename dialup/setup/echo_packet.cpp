/*
 * Builds the IPv4-wrapped ICMP echo request for a probe, and tests whether a received packet is
 * that probe's reply. The request is the icmp library's echo message behind a header built here,
 * of kMinIpHeaderSize bytes. The test goes in order: dialup's whole-packet and header-checksum
 * checks, then the addresses and protocol, then the ICMP parse with its checksum, then every echo
 * field against the probe.
 */
#include "echo_packet.h"

#include <algorithm>

#include "dialup/ipv4_packet.h"
#include "icmp/icmp_wire.h"

namespace corvane::setup {
namespace {

namespace icmp = corvane::platform::icmp;

constexpr std::uint8_t kIcmpProtocol = 1;
constexpr std::uint8_t kTimeToLive = 64;

void PutAddress(std::uint8_t* at, std::uint32_t address) {
  // Most significant byte first, which is network order: 0x0A000002 is stored as 0A 00 00 02.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
}

}  // namespace

std::vector<std::uint8_t> EchoRequestPacket(const EchoProbe& probe) {
  std::vector<std::uint8_t> message = icmp::BuildEchoRequest(probe.identifier, probe.sequence, probe.data);
  std::vector<std::uint8_t> packet(icmp::kMinIpHeaderSize, 0);
  // Total length covers header plus ICMP message. For example, a 20-byte header and an 8-byte echo
  // header with 32 data bytes give 60, stored big-endian in bytes 2 and 3.
  const std::size_t total = packet.size() + message.size();
  packet[0] = 0x45;  // version 4, five header words
  packet[2] = static_cast<std::uint8_t>(total >> 8);
  packet[3] = static_cast<std::uint8_t>(total);
  packet[4] = static_cast<std::uint8_t>(probe.sequence >> 8);  // identification: any value will do
  packet[5] = static_cast<std::uint8_t>(probe.sequence);
  packet[6] = 0x40;  // don't fragment
  packet[8] = kTimeToLive;
  packet[9] = kIcmpProtocol;
  PutAddress(&packet[12], probe.local);
  PutAddress(&packet[16], probe.device);
  // The checksum is computed over the header alone, while bytes 10 and 11 are still zero and
  // before the message is appended.
  std::uint16_t checksum = icmp::InternetChecksum(packet);
  packet[10] = static_cast<std::uint8_t>(checksum >> 8);
  packet[11] = static_cast<std::uint8_t>(checksum);
  packet.insert(packet.end(), message.begin(), message.end());
  return packet;
}

bool IsEchoReplyTo(const EchoProbe& probe, std::span<const std::uint8_t> packet) {
  if (!dialup::IsWholeIPv4Packet(packet) || !dialup::HeaderChecksumValid(packet)) return false;
  // The addresses are swapped relative to the request: the reply must come from the device and be
  // addressed to us.
  if (dialup::SourceOf(packet) != probe.device || dialup::DestinationOf(packet) != probe.local) return false;
  auto ip = icmp::ParseIpPacket(packet);
  if (!ip || ip->header.protocol != kIcmpProtocol) return false;
  auto reply = icmp::ParseIcmpMessage(ip->payload);  // checks the ICMP checksum
  // The data must match in both length and bytes, so truncated or extended data fails, as does any
  // nonzero code.
  return reply && reply->type == icmp::kEchoReply && reply->code == 0 &&
         reply->identifier == probe.identifier && reply->sequence == probe.sequence &&
         std::equal(reply->data.begin(), reply->data.end(), probe.data.begin(), probe.data.end());
}

}  // namespace corvane::setup
