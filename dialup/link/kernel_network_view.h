// What the kernel says about this network namespace, asked through
// rtnetlink: the IPv4 addresses of every interface, the IPv4 routes of every
// routing table (not only main, which is all /proc/net/route shows), and
// whom a TUN interface was made for. Each read gives the whole answer or
// says what failed; a partial answer is never passed off as a whole one.
#pragma once
#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane::dialup {

struct InterfaceAddress {
  std::string interface;
  in_addr_t local = 0;    // the interface's own address
  in_addr_t network = 0;  // the peer of a point-to-point address, else `local`
  int prefixLength = 32;  // of `network`: what the interface reaches directly
};

struct RouteEntry {
  unsigned table = 0;
  unsigned char type = 0;  // RTN_UNICAST, RTN_LOCAL, RTN_BLACKHOLE, ...
  in_addr_t destination = 0;
  int prefixLength = 0;
  // The interfaces it leads out of; none for unreachable, blackhole and
  // prohibit routes, or for a route through a nexthop object.
  std::vector<std::string> interfaces;
};

struct TunOwnership {
  bool exists = false;  // an interface of that name, of any kind
  bool tun = false;
  std::optional<uid_t> owner;  // ip tuntap add ... user U
  std::optional<gid_t> group;  // ip tuntap add ... group G
};

// Each returns "" with `out` filled, or a sentence saying what failed.
std::string ReadInterfaceAddresses(std::vector<InterfaceAddress>& out);
std::string ReadRoutes(std::vector<RouteEntry>& out);
std::string ReadTunOwnership(const std::string& name, TunOwnership& out);

// "main", "local", "default" or the table's number.
std::string TableName(unsigned table);

}  // namespace corvane::dialup
