// Which interface the routing table sends an address through, read from
// /proc/net/route's text: the longest prefix wins, then the lowest metric;
// routes that are down do not count.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "attempt/route_lookup.h"

namespace {

using corvane::platform::attempt::InterfaceFor;

// As the kernel prints it: addresses in network order, shown as host-order hex.
constexpr const char* kTable =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"       // default via 192.168.1.1
    "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"       // 192.168.1.0/24
    "sl0\t0207D50A\t00000000\t0005\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n"          // 10.213.7.2/32, the peer
    "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"      // 192.168.1.0/24, dearer
    "old0\t0008D50A\t00000000\t0000\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";        // 10.213.8.0/24, down

std::uint32_t Address(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

TEST(RouteLookup, TheMostSpecificUpRouteWithTheLowestMetricGivesTheInterface) {
  struct Case {
    const char* address;
    const char* table;
    const char* interface;
  };
  for (const Case& c : {Case{"10.213.7.2", kTable, "sl0"},        // the peer's own route beats the default
                        Case{"10.213.7.9", kTable, "eth0"},       // beside the peer: the default route
                        Case{"192.168.1.20", kTable, "eth0"},     // same prefix: the lower metric
                        Case{"10.213.8.5", kTable, "eth0"},       // a route that is down does not count
                        Case{"10.213.7.2", "Iface\tDestination\n", ""},  // an empty table: no route
                        Case{"10.213.7.2", "", ""}}) {
    EXPECT_EQ(InterfaceFor(Address(c.address), c.table), c.interface) << c.address;
  }
}

}  // namespace
