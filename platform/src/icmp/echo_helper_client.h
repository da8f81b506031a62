// Running the echo helper for one request: a fresh process per request, so
// its raw socket and its privilege live no longer than the exchange.
#pragma once
#include <optional>
#include <string>

#include "icmp/echo_exchange.h"

namespace corvane::platform::icmp {

struct HelperRun {
  std::optional<EchoOutcome> outcome;  // what the helper reported
  bool withoutSocket = false;          // it could not open its raw socket
  std::string failure;                 // why there is no outcome
};

// Starts `helper` with the request as its arguments (no shell, an empty
// environment, no descriptor of ours but its standard output), reads its one
// line, and reaps it. A helper still running when the request's time-out and
// a start-up margin have passed is killed.
HelperRun RunEchoHelper(const std::string& helper, const EchoRequest& request);

}  // namespace corvane::platform::icmp
