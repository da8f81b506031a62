/*
 * Decides whether a link may take its addresses and an existing interface, judged from the
 * kernel's interface addresses, routes and TUN ownership as read through kernel_network_view.
 * AddressConflict drops the link's own interface from the comparison and runs its checks in a
 * fixed order: exact address or peer, then a covering route, then another interface's network
 * holding either address. The first clash becomes a sentence for the user. ForeignInterface
 * compares a TUN's owner and group with this process's user and groups. An empty string means no
 * objection, and a table that cannot be read always yields a refusal.
 */
#include "address_claims.h"

#include <arpa/inet.h>
#include <grp.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel_network_view.h"

namespace corvane::dialup {
namespace {

// Said after any failure to read the kernel's tables.
constexpr const char* kUnread =
    "; the link is refused, since it could otherwise take an address or a route of another interface";

// Returns network byte order, as the kernel tables hold addresses; text that does not parse leaves
// the result 0.
in_addr_t Address(const std::string& text) {
  in_addr a{};
  inet_pton(AF_INET, text.c_str(), &a);
  return a.s_addr;
}

std::string Text(in_addr_t address) {
  char text[INET_ADDRSTRLEN];
  in_addr a{address};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// Prefix 24 gives ~0 << 8 = 0xFFFFFF00, turned to network order. Prefix 0 returns 0 without
// shifting a 32-bit value by 32, and prefixes above 32 are clamped so the shift never goes
// negative.
in_addr_t Mask(int prefixLength) {
  return prefixLength <= 0 ? 0 : htonl(~std::uint32_t{0} << (32 - std::min(prefixLength, 32)));
}

bool Inside(in_addr_t address, in_addr_t network, int prefixLength) {
  return (address & Mask(prefixLength)) == (network & Mask(prefixLength));
}

std::string Network(in_addr_t network, int prefixLength) {
  return Text(network & Mask(prefixLength)) + "/" + std::to_string(prefixLength);
}

// The other interfaces' own addresses and point-to-point peers.
std::string AddressTaken(const std::vector<InterfaceAddress>& others, in_addr_t local, in_addr_t remote) {
  for (const InterfaceAddress& a : others) {
    const std::string where = " already belongs to " + a.interface;
    // A /32 entry whose network differs from its local address is a point-to-point one, and its
    // network field holds the peer's address.
    const bool peer = a.network != a.local && a.prefixLength == 32;
    if (a.local == local) return "the local address " + Text(local) + where;
    if (a.local == remote) return "the remote address " + Text(remote) + where;
    if (peer && a.network == remote) return "the remote address " + Text(remote) + " is already the peer of " + a.interface;
    if (peer && a.network == local) return "the local address " + Text(local) + " is already the peer of " + a.interface;
  }
  return {};
}

// A network another interface reaches directly: an address there may be
// another machine's, which the link would then answer for or take over.
// Checked for `remote` too, since an address added with noprefixroute has
// no route that would show it.
std::string InsideNetwork(const std::vector<InterfaceAddress>& others, const char* which, in_addr_t address) {
  for (const InterfaceAddress& a : others) {
    // Only prefixes shorter than 32 name a network; a /32 holds just its own address, which
    // AddressTaken already compares.
    if (a.prefixLength < 32 && Inside(address, a.network, a.prefixLength))
      return std::string("the ") + which + " address " + Text(address) + " is inside " +
             Network(a.network, a.prefixLength) + ", the network of " + a.interface +
             ", where it may be another machine's";
  }
  return {};
}

std::string RouteDescription(const RouteEntry& r) {
  std::string to = "a route to " + Network(r.destination, r.prefixLength);
  if (!r.interfaces.empty()) {
    std::string through;
    for (const std::string& i : r.interfaces) through += (through.empty() ? "" : ", ") + i;
    to += " through " + through;
  } else if (r.type == RTN_UNREACHABLE || r.type == RTN_BLACKHOLE || r.type == RTN_PROHIBIT || r.type == RTN_THROW) {
    const char* kind = r.type == RTN_UNREACHABLE ? "an unreachable" : r.type == RTN_BLACKHOLE ? "a blackhole"
                       : r.type == RTN_PROHIBIT  ? "a prohibit" : "a throw";
    to = std::string(kind) + to.substr(1);
  } else {
    to += " through a nexthop object";
  }
  return to;
}

// The most specific route (other than a default one) to `remote` that does
// not lead out of the link's own interface, in any routing table: a rule
// may send some traffic by another table than main.
std::string RouteTaken(const std::vector<RouteEntry>& routes, const std::string& ours, in_addr_t remote) {
  const RouteEntry* best = nullptr;
  for (const RouteEntry& r : routes) {
    // Prefix 0 is a default route, which every address is behind, so it never counts.
    if (r.prefixLength == 0 || !Inside(remote, r.destination, r.prefixLength)) continue;
    // A route leading only out of the link's own interface is the link's own. While `ours` is
    // empty no route is skipped, and neither is a route with no interfaces.
    if (!ours.empty() && !r.interfaces.empty() &&
        std::all_of(r.interfaces.begin(), r.interfaces.end(), [&](const std::string& i) { return i == ours; }))
      continue;
    // A strictly longer prefix wins, so among equally specific routes the first one read is
    // reported.
    if (!best || r.prefixLength > best->prefixLength) best = &r;
  }
  if (!best) return {};
  return RouteDescription(*best) + " already covers the remote address " + Text(remote) +
         (best->table == RT_TABLE_MAIN ? "" : " (routing table " + TableName(best->table) + ")");
}

std::string UserName(uid_t uid) {
  if (passwd* pw = getpwuid(uid)) return pw->pw_name;
  return "uid " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  if (group* g = getgrgid(gid)) return g->gr_name;
  return "gid " + std::to_string(gid);
}

// As the kernel tells it for the TUN owner check: the effective group or a
// supplementary one of this process.
bool InMyGroups(gid_t gid) {
  if (getegid() == gid) return true;
  // The first call only counts the supplementary groups. A failing call returns -1, which leaves
  // nothing to search.
  int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
  count = getgroups(count, groups.data());
  return count > 0 && std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

}  // namespace

std::string AddressConflict(const std::string& ours, const std::string& local,
                            const std::string& remote) {
  std::vector<InterfaceAddress> addresses;
  if (std::string failed = ReadInterfaceAddresses(addresses); !failed.empty()) return failed + kUnread;
  std::vector<RouteEntry> routes;
  if (std::string failed = ReadRoutes(routes); !failed.empty()) return failed + kUnread;
  // The link's own interface is left out, so an interface this user already has does not clash
  // with its own addresses. An empty `ours` removes nothing.
  std::erase_if(addresses, [&](const InterfaceAddress& a) { return !ours.empty() && a.interface == ours; });
  const in_addr_t l = Address(local), r = Address(remote);
  // All four checks run before the loop, and the first non-empty sentence, in this order, is
  // returned.
  for (const std::string& conflict : {AddressTaken(addresses, l, r), RouteTaken(routes, ours, r),
                                      InsideNetwork(addresses, "local", l), InsideNetwork(addresses, "remote", r)})
    if (!conflict.empty()) return conflict;
  return {};
}

std::string ForeignInterface(const std::string& name, uid_t uid) {
  TunOwnership tun;
  if (std::string failed = ReadTunOwnership(name, tun); !failed.empty())
    return failed + "; the link does not attach to an interface it cannot tell is yours";
  if (!tun.exists) return {};
  const std::string head = "the network interface " + name + " already exists and is not yours: ";
  const std::string advice = "; name a free interface in the entry, or ask root to make " + name +
                             " with user " + UserName(uid);
  if (!tun.tun) return head + "it is not a TUN interface" + advice;
  const bool ownerMatches = !tun.owner || *tun.owner == uid;
  const bool groupMatches = !tun.group || InMyGroups(*tun.group);
  if ((tun.owner || tun.group) && ownerMatches && groupMatches) return {};
  std::string whose = !tun.owner && !tun.group ? "it was made for no user (ip tuntap add without user or group)"
                      : !ownerMatches          ? "it was made for " + UserName(*tun.owner)
                                               : "it was made for group " + GroupName(*tun.group) + ", which you are not in";
  return head + whose + advice;
}

}  // namespace corvane::dialup
