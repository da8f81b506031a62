// How a program without ICMP sockets of its own has the echo helper
// (libexec/corvane/corvane-echo) send one echo request: the request as the
// helper's arguments, the outcome as one line on its standard output.
//
//   corvane-echo DESTINATION TIMEOUT_MS TTL|- DATA_HEX|-
//
//   reply STATUS ADDRESS ROUND_TRIP_NS TTL TOS FLAGS DATA_HEX|-
//   error STATUS ADDRESS ROUND_TRIP_NS TTL TOS FLAGS -
//   not-sent STATUS
//   timed-out STATUS
//
// The helper holds CAP_NET_RAW while it opens its socket, so what it accepts
// is bounded: a unicast IPv4 destination, at most a minute of waiting, no
// more data than IcmpSendEcho's 16-bit size can give.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icmp/echo_exchange.h"

namespace corvane::platform::icmp {

constexpr std::size_t kMostHelperData = 0xFFFF;
constexpr std::chrono::milliseconds kLongestHelperWait{60'000};

// The helper's exit statuses besides 0 (an outcome line was written).
constexpr int kHelperRefusedRequest = 2;
constexpr int kHelperWithoutSocket = 3;
constexpr int kHelperKeptPrivilege = 4;

// False for the addresses the helper will not send to: 0.0.0.0/8, multicast
// 224.0.0.0/4 and the reserved block 240.0.0.0/4 with the limited broadcast
// 255.255.255.255. (A directed broadcast is refused by the kernel itself: the
// helper's socket never asks for SO_BROADCAST.) `address` in network order.
bool IsUnicastDestination(std::uint32_t address);

// The request's data, destination, TTL and time-out as the helper's
// arguments (after the program name). The helper picks its own identifier
// and sequence number.
std::vector<std::string> HelperArguments(const EchoRequest& request);

// The helper's side: what its arguments ask for, or none with `error`
// saying why they are refused.
struct HelperRequest {
  std::uint32_t destination = 0;  // network order
  std::chrono::milliseconds timeout{0};
  std::optional<std::uint8_t> ttl;
  std::vector<std::uint8_t> data;
};
std::optional<HelperRequest> ParseHelperArguments(std::span<const char* const> arguments,
                                                  std::string& error);

std::string OutcomeLine(const EchoOutcome& outcome);
// None when the text is not exactly one well-formed outcome line.
std::optional<EchoOutcome> ParseOutcomeLine(std::string_view text);

}  // namespace corvane::platform::icmp
