// corvane-echo: sends one ICMP echo request for a program that may open no
// ICMP socket of its own, and reports the outcome as one line on stdout.
// Installed with CAP_NET_RAW (or setuid root where file capabilities are not
// available), it opens its raw socket first and gives up every privilege
// before it looks at its arguments.
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "icmp/echo_exchange.h"
#include "icmp/echo_helper_protocol.h"
#include "icmp/icmp_socket.h"
#include "privilege_drop.h"

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "unknown"
#endif

namespace {

namespace icmp = corvane::platform::icmp;

constexpr const char* kUsage =
    "usage: corvane-echo DESTINATION TIMEOUT_MS TTL|- DATA_HEX|-\n"
    "Sends one ICMP echo request to DESTINATION (a unicast IPv4 address) carrying DATA_HEX,\n"
    "waits up to TIMEOUT_MS (at most 60000) and prints the outcome as one line:\n"
    "  reply STATUS ADDRESS ROUND_TRIP_NS TTL TOS FLAGS DATA_HEX\n"
    "  error STATUS ADDRESS ROUND_TRIP_NS TTL TOS FLAGS -\n"
    "  not-sent STATUS | timed-out STATUS\n"
    "Dialling programs run it when they may open no ICMP socket of their own.\n";

int Fail(int status, const std::string& line) {
  std::fprintf(stderr, "corvane-echo: %s\n", line.c_str());
  return status;
}

std::uint16_t RandomNumber() {
  std::uint16_t value = 0;
  if (getrandom(&value, sizeof value, 0) != sizeof value) {
    value = static_cast<std::uint16_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  // The socket is all the privilege is for: open it, then keep none.
  const auto socket = icmp::OpenRawEchoSocket();
  const int socketError = errno;
  if (const std::string failed = corvane::echo_helper::DropEveryPrivilege(); !failed.empty()) {
    return Fail(icmp::kHelperKeptPrivilege, "cannot give up privilege: " + failed);
  }

  const std::span<const char* const> arguments(argv + 1, argc > 0 ? argc - 1 : 0);
  if (arguments.size() == 1 && std::string_view(arguments[0]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arguments.size() == 1 && std::string_view(arguments[0]) == "--version") {
    std::printf("corvane-echo %s\n", CORVANE_VERSION);
    return 0;
  }
  std::string refusal;
  const auto asked = icmp::ParseHelperArguments(arguments, refusal);
  if (!asked) return Fail(icmp::kHelperRefusedRequest, refusal + " (see --help)");
  if (!socket) {
    return Fail(icmp::kHelperWithoutSocket,
                std::string("cannot open a raw ICMP socket: ") + std::strerror(socketError) +
                    " (the program needs CAP_NET_RAW: setcap cap_net_raw+ep on it)");
  }

  // A random identifier keeps our replies apart from other processes' pings,
  // and a random sequence number keeps a late reply to an earlier run from
  // passing for this one's.
  icmp::EchoRequest request;
  request.destination = asked->destination;
  request.identifier = RandomNumber();
  request.sequence = RandomNumber();
  request.data = asked->data;
  request.ttl = asked->ttl;
  request.timeout = asked->timeout;
  icmp::KeepOnlyRepliesTo(*socket, request.identifier);
  const std::string line = icmp::OutcomeLine(icmp::ExchangeEcho(*socket, request));
  if (std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    return Fail(1, std::string("cannot write the outcome: ") + std::strerror(errno));
  }
  return 0;
}
