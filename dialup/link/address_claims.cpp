#include "address_claims.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvane::dialup {
namespace {

in_addr_t Address(const std::string& text) {
  in_addr a{};
  inet_pton(AF_INET, text.c_str(), &a);
  return a.s_addr;
}

in_addr_t AddressOf(const sockaddr* sa) {
  return sa && sa->sa_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr
                                        : 0;
}

std::string Text(in_addr_t address) {
  char text[INET_ADDRSTRLEN];
  in_addr a{address};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

int PrefixLength(in_addr_t mask) { return __builtin_popcount(mask); }

// Addresses and point-to-point peers of the other interfaces.
std::string InterfaceConflict(const std::string& ours, in_addr_t local, in_addr_t remote) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string conflict;
  for (ifaddrs* i = list; i && conflict.empty(); i = i->ifa_next) {
    if (!i->ifa_name || ours == i->ifa_name || !i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
      continue;
    in_addr_t address = AddressOf(i->ifa_addr);
    in_addr_t peer = (i->ifa_flags & IFF_POINTOPOINT) ? AddressOf(i->ifa_dstaddr) : 0;
    std::string where = std::string(" already belongs to ") + i->ifa_name;
    if (address == local) conflict = "the local address " + Text(local) + where;
    else if (address == remote) conflict = "the remote address " + Text(remote) + where;
    else if (peer && peer == remote)
      conflict = "the remote address " + Text(remote) + " is already the peer of " + i->ifa_name;
  }
  freeifaddrs(list);
  return conflict;
}

// The most specific route (other than the default) to `remote` through
// another interface, from the kernel's main table in /proc/net/route, where
// addresses are in network byte order written as host-order hex.
std::string RouteConflict(const std::string& ours, in_addr_t remote) {
  std::ifstream table("/proc/net/route");
  std::string line, found;
  int best = 0;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
    if (!(fields >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
    auto m = static_cast<in_addr_t>(std::strtoul(mask.c_str(), nullptr, 16));
    auto d = static_cast<in_addr_t>(std::strtoul(dest.c_str(), nullptr, 16));
    int length = PrefixLength(m);
    if (iface == ours || length == 0 || (remote & m) != d || length <= best) continue;
    best = length;
    found = "a route to " + Text(d) + "/" + std::to_string(length) + " through " + iface +
            " already covers the remote address " + Text(remote);
  }
  return found;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::string value;
  in >> value;
  return value;
}

std::string UserName(long uid) {
  if (passwd* pw = getpwuid(static_cast<uid_t>(uid))) return pw->pw_name;
  return "uid " + std::to_string(uid);
}

}  // namespace

std::string AddressConflict(const std::string& ours, const std::string& local,
                            const std::string& remote) {
  std::string conflict = InterfaceConflict(ours, Address(local), Address(remote));
  return conflict.empty() ? RouteConflict(ours, Address(remote)) : conflict;
}

std::string ForeignInterface(const std::string& name, unsigned flags, unsigned uid) {
  // Without IFF_PERSIST the interface lives only while this process holds
  // it open: it was made just now, by this process, for this user.
  if (!(flags & IFF_PERSIST)) return {};
  std::string base = "/sys/class/net/" + name + "/";
  // /sys shows the network namespace it was mounted in, which a process
  // that changed namespaces without mounting it again does not share.
  if (std::strtoul(Read(base + "ifindex").c_str(), nullptr, 10) != if_nametoindex(name.c_str()))
    return "cannot tell whose the network interface " + name +
           " is: /sys does not show this network namespace";
  std::string owner = Read(base + "owner");
  long ownerUid = owner.empty() ? -1 : std::strtol(owner.c_str(), nullptr, 10);
  if (ownerUid == static_cast<long>(uid)) return {};
  std::string whose = ownerUid < 0 ? "it was made for no user (ip tuntap add without user)"
                                   : "it was made for " + UserName(ownerUid);
  return "the network interface " + name + " already exists and is not yours: " + whose +
         "; name a free interface in the entry, or ask root to make " + name + " with user " +
         UserName(uid);
}

}  // namespace corvane::dialup
