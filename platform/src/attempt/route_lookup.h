// Which network interface the kernel's IPv4 routing table sends an address
// through, from /proc/net/route (longest prefix, then lowest metric).
#pragma once
#include <cstdint>
#include <string>

namespace corvane::platform::attempt {

// `destination` in network byte order; "" when no route covers it.
std::string InterfaceFor(std::uint32_t destination);

// The same, from the text of a routing table in /proc/net/route's format.
std::string InterfaceFor(std::uint32_t destination, const std::string& routeTable);

}  // namespace corvane::platform::attempt
