/*
 * Checks the modem and packet helpers without a line: DialResult's mapping of modem reply lines to
 * RAS errors, IsDialableNumber's refusal of numbers that could smuggle commands, and
 * IsWholeIPv4Packet's check that a frame is exactly one IPv4 packet.
 */
#include "dialup/modem.h"

#include <gtest/gtest.h>

#include "dialup/ipv4_packet.h"
#include "win32/ras.h"

namespace {

TEST(ModemDialResult, MapsResultLinesToRasErrors) {
  struct Case {
    const char* line;
    // nullopt means the line is not a final result, so dialling keeps reading.
    std::optional<DWORD> result;
  } cases[] = {
      {"CONNECT", 0u},
      {"CONNECT 115200", 0u},
      {"connect 9600/ARQ", 0u},
      {"1", 0u},
      {"BUSY", ERROR_LINE_BUSY},
      {"NO ANSWER", ERROR_NO_ANSWER},
      {"NO CARRIER", ERROR_NO_CARRIER},
      {"3", ERROR_NO_CARRIER},
      {"NO DIALTONE", ERROR_NO_DIALTONE},
      {"NO DIAL TONE", ERROR_NO_DIALTONE},
      {"ERROR", ERROR_FROM_DEVICE},
      {"OK", ERROR_UNRECOGNIZED_RESPONSE},
      {"CONNECTION REFUSED", ERROR_UNRECOGNIZED_RESPONSE},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"RING", std::nullopt},
      {"ATDT5551234", std::nullopt},  // the modem echoing the command
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The dial command is passed so that its echo can be recognised and skipped.
    EXPECT_EQ(corvane::dialup::DialResult(c.line, "ATDT5551234"), c.result);
  }
}

TEST(ModemDialResult, NumbersMayNotCarryCommands) {
  EXPECT_TRUE(corvane::dialup::IsDialableNumber("0,555-1234"));
  EXPECT_TRUE(corvane::dialup::IsDialableNumber("*70W 555 1234#"));
  EXPECT_FALSE(corvane::dialup::IsDialableNumber(""));
  // A carriage return or ';' would let the number carry further modem commands.
  EXPECT_FALSE(corvane::dialup::IsDialableNumber("555\rATH"));
  EXPECT_FALSE(corvane::dialup::IsDialableNumber("555;ATZ"));
}

// Only the version/IHL byte and the big-endian total length are set; buffers of 3 bytes or fewer
// stay all zero.
std::vector<std::uint8_t> Header(std::uint8_t versionIhl, std::uint16_t total, std::size_t size) {
  std::vector<std::uint8_t> p(size, 0);
  if (size > 3) {
    p[0] = versionIhl;
    p[2] = static_cast<std::uint8_t>(total >> 8);
    p[3] = static_cast<std::uint8_t>(total & 0xFF);
  }
  return p;
}

TEST(PacketFilter, OnlyWholeIPv4PacketsReachTheInterface) {
  EXPECT_TRUE(corvane::dialup::IsWholeIPv4Packet(Header(0x45, 20, 20)));
  // IHL 6 gives a 24-byte header, which still fits in 84 bytes.
  EXPECT_TRUE(corvane::dialup::IsWholeIPv4Packet(Header(0x46, 84, 84)));
  // The length field says 84 but only 83 bytes arrived, so it is refused.
  EXPECT_FALSE(corvane::dialup::IsWholeIPv4Packet(Header(0x45, 84, 83)));  // cut short by noise
  EXPECT_FALSE(corvane::dialup::IsWholeIPv4Packet(Header(0x45, 20, 21)));  // noise glued on
  EXPECT_FALSE(corvane::dialup::IsWholeIPv4Packet(Header(0x60, 40, 40)));  // not IPv4
  EXPECT_FALSE(corvane::dialup::IsWholeIPv4Packet(Header(0x44, 20, 20)));  // header too short
  EXPECT_FALSE(corvane::dialup::IsWholeIPv4Packet(Header(0x4F, 40, 40)));  // header longer than packet
  EXPECT_FALSE(corvane::dialup::IsWholeIPv4Packet(Header(0x45, 3, 3)));
}

}  // namespace
