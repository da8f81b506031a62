/*
 * Reads this network namespace's IPv4 addresses, IPv4 routes and one interface's TUN owner from
 * the kernel over rtnetlink. RouteSocket sends one request and walks the answers that carry its
 * sequence number, handing each message to a callback. Dump repeats a dump on one socket while the
 * kernel flags it interrupted, and calls a restart callback before each attempt so the output
 * holds only the last, consistent pass. The parsers keep only well-formed messages of the expected
 * type and family, and walk their attributes with ForEachAttribute and ForEachNested.
 */
#include "kernel_network_view.h"

#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace corvane::dialup {
namespace {

// A dump the kernel marks interrupted (the tables changed while it was
// sent) is asked for again, a few times, before it counts as a failure.
constexpr int kDumpAttempts = 4;

using Take = std::function<void(const nlmsghdr&)>;

std::string Failed(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// NLMSG_OK and NLMSG_NEXT compare the header's unsigned length with a signed
// count; these do the same walk in one unsigned type, so a length the kernel
// never sends cannot wrap the count.
bool MessageFits(const nlmsghdr* h, std::size_t left) {
  return left >= sizeof *h && h->nlmsg_len >= sizeof *h && h->nlmsg_len <= left;
}

nlmsghdr* NextMessage(nlmsghdr* h, std::size_t* left) {
  // The step is rounded up to 4-byte alignment, so it can pass the bytes left after the last
  // message; left then becomes 0 rather than wrapping, and MessageFits ends the walk. With 20
  // bytes left and nlmsg_len 18, the step is 20 and left becomes 0.
  const std::size_t step = NLMSG_ALIGN(h->nlmsg_len);
  *left = step < *left ? *left - step : 0;
  return reinterpret_cast<nlmsghdr*>(reinterpret_cast<char*>(h) + step);
}

class RouteSocket {
 public:
  // A failed socket() leaves fd_ negative; Exchange reports that on its first call, and the
  // destructor closes nothing.
  RouteSocket() : fd_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
  ~RouteSocket() {
    if (fd_ >= 0) close(fd_);
  }
  RouteSocket(const RouteSocket&) = delete;
  RouteSocket& operator=(const RouteSocket&) = delete;

  // Sends `request` (its header's length, type and flags set) and hands
  // each answer to `take`: until NLMSG_DONE for a dump, else the one
  // answer. "" or what failed; `interrupted` when the kernel said the dump
  // is not consistent.
  std::string Exchange(nlmsghdr& request, const Take& take, bool& interrupted) {
    interrupted = false;
    if (fd_ < 0) return Failed("rtnetlink socket", errno);
    // Each request gets a new number, starting at 1. Answers still queued from an earlier request
    // on the same socket carry an older number and are skipped below.
    request.nlmsg_seq = ++sequence_;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd_, &request, request.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
      return Failed("rtnetlink request", errno);
    const bool dump = request.nlmsg_flags & NLM_F_DUMP;
    alignas(nlmsghdr) char buffer[65536];
    for (;;) {
      sockaddr_nl from{};
      socklen_t fromLength = sizeof from;
      // MSG_TRUNC makes recvfrom return a datagram's full length even when it did not fit, so the
      // check below can detect a truncated answer.
      ssize_t n = recvfrom(fd_, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failed("rtnetlink answer", errno);
      if (static_cast<size_t>(n) > sizeof buffer) return "rtnetlink answer: longer than expected";
      if (from.nl_pid != 0) continue;  // only the kernel answers
      std::size_t left = static_cast<std::size_t>(n);
      for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); MessageFits(h, left); h = NextMessage(h, &left)) {
        if (h->nlmsg_seq != request.nlmsg_seq) continue;
        // One flagged message marks the whole dump interrupted; the walk still runs to NLMSG_DONE
        // so no answers are left queued for the next attempt.
        if (h->nlmsg_flags & NLM_F_DUMP_INTR) interrupted = true;
        if (h->nlmsg_type == NLMSG_DONE) return {};
        if (h->nlmsg_type == NLMSG_ERROR) {
          const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
          if (h->nlmsg_len < NLMSG_LENGTH(sizeof *e)) return "rtnetlink answer: a short error";
          // An error of 0 is an acknowledgement and counts as success. Otherwise the kernel's
          // negative errno is turned into text, for example "rtnetlink: No such device" for
          // ENODEV.
          return e->error == 0 ? std::string() : Failed("rtnetlink", -e->error);
        }
        take(*h);
        // A request without NLM_F_DUMP expects one answer, so the first one that matches ends the
        // exchange.
        if (!dump) return {};
      }
    }
  }

 private:
  int fd_;
  std::uint32_t sequence_ = 0;
};

// A dump, asked again while the kernel reports it interrupted.
template <typename Request>
std::string Dump(const char* what, Request& request, const std::function<void()>& restart, const Take& take) {
  // One socket serves every attempt; the sequence number rises with each attempt, so leftovers
  // from an interrupted pass are ignored.
  RouteSocket socket;
  for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
    // Clears what an earlier, interrupted pass collected, so a retry cannot leave duplicates.
    restart();
    bool interrupted = false;
    if (std::string failed = socket.Exchange(request.header, take, interrupted); !failed.empty())
      return std::string("cannot read ") + what + " (" + failed + ")";
    if (!interrupted) return {};
  }
  return std::string("cannot read ") + what + ": they kept changing while they were read";
}

// The attributes after a fixed header of `fixed` bytes, by type.
template <typename Visit>
void ForEachAttribute(const nlmsghdr& h, std::size_t fixed, Visit visit) {
  const auto* start = static_cast<const char*>(NLMSG_DATA(&h)) + NLMSG_ALIGN(fixed);
  // This goes negative when the message is shorter than its fixed header; RTA_OK then fails and no
  // attribute is visited.
  int length = static_cast<int>(h.nlmsg_len) - static_cast<int>(NLMSG_LENGTH(fixed));
  for (auto* a = reinterpret_cast<const rtattr*>(start); RTA_OK(a, length); a = RTA_NEXT(a, length))
    visit(*a);
}

template <typename Visit>
void ForEachNested(const rtattr& outer, Visit visit) {
  int length = static_cast<int>(RTA_PAYLOAD(&outer));
  for (auto* a = static_cast<const rtattr*>(RTA_DATA(&outer)); RTA_OK(a, length); a = RTA_NEXT(a, length))
    visit(*a);
}

in_addr_t AddressIn(const rtattr& a) {
  in_addr_t value = 0;
  // A payload shorter than four bytes gives 0 rather than reading past the attribute.
  if (RTA_PAYLOAD(&a) >= sizeof value) std::memcpy(&value, RTA_DATA(&a), sizeof value);
  return value;
}

// Reuses the four-byte copy for any 32-bit attribute, such as a table number, an interface index
// or a uid.
std::uint32_t NumberIn(const rtattr& a) { return AddressIn(a); }

std::string NameOf(int index) {
  char name[IF_NAMESIZE] = {};
  // The index may already have gone (the interface was removed after the dump), so the name falls
  // back to its number.
  if (if_indextoname(static_cast<unsigned>(index), name)) return name;
  return "interface #" + std::to_string(index);
}

}  // namespace

std::string ReadInterfaceAddresses(std::vector<InterfaceAddress>& out) {
  struct {
    nlmsghdr header;
    ifaddrmsg body;
  } request{};
  // The length covers both the header and the ifaddrmsg body; an AF_INET body limits the dump to
  // IPv4 addresses.
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETADDR;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.body.ifa_family = AF_INET;
  return Dump("the interfaces' addresses", request, [&] { out.clear(); }, [&](const nlmsghdr& h) {
    const auto* m = static_cast<const ifaddrmsg*>(NLMSG_DATA(&h));
    if (h.nlmsg_type != RTM_NEWADDR || h.nlmsg_len < NLMSG_LENGTH(sizeof *m) || m->ifa_family != AF_INET) return;
    std::optional<in_addr_t> local, address;
    ForEachAttribute(h, sizeof *m, [&](const rtattr& a) {
      if (a.rta_type == IFA_LOCAL) local = AddressIn(a);
      if (a.rta_type == IFA_ADDRESS) address = AddressIn(a);
    });
    // On a point-to-point interface IFA_LOCAL is the interface's own address and IFA_ADDRESS is
    // the peer. When only one of them is present, it fills both fields.
    if (!local && !address) return;
    InterfaceAddress entry;
    entry.interface = NameOf(static_cast<int>(m->ifa_index));
    entry.local = local.value_or(*address);
    entry.network = address.value_or(*local);
    entry.prefixLength = m->ifa_prefixlen;
    out.push_back(entry);
  });
}

std::string ReadRoutes(std::vector<RouteEntry>& out) {
  struct {
    nlmsghdr header;
    rtmsg body;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.body.rtm_family = AF_INET;  // every table: none is named
  return Dump("the routing tables", request, [&] { out.clear(); }, [&](const nlmsghdr& h) {
    const auto* m = static_cast<const rtmsg*>(NLMSG_DATA(&h));
    // Cloned routes are cache entries, not table entries, and are skipped.
    if (h.nlmsg_type != RTM_NEWROUTE || h.nlmsg_len < NLMSG_LENGTH(sizeof *m) || m->rtm_family != AF_INET ||
        (m->rtm_flags & RTM_F_CLONED))
      return;
    RouteEntry route;
    // rtm_table holds only eight bits; RTA_TABLE, when present, overrides it with the full number,
    // so a table above 255 is reported correctly.
    route.table = m->rtm_table;
    route.type = m->rtm_type;
    route.prefixLength = m->rtm_dst_len;
    ForEachAttribute(h, sizeof *m, [&](const rtattr& a) {
      if (a.rta_type == RTA_TABLE) route.table = NumberIn(a);
      if (a.rta_type == RTA_DST) route.destination = AddressIn(a);
      if (a.rta_type == RTA_OIF) route.interfaces.push_back(NameOf(static_cast<int>(NumberIn(a))));
      if (a.rta_type == RTA_MULTIPATH) {
        int length = static_cast<int>(RTA_PAYLOAD(&a));
        // A multipath route holds a run of rtnexthop records, each stepped over by its aligned
        // length, and each contributes its outgoing interface.
        for (auto* hop = static_cast<const rtnexthop*>(RTA_DATA(&a)); RTNH_OK(hop, length);
             length -= NLMSG_ALIGN(hop->rtnh_len), hop = RTNH_NEXT(hop))
          route.interfaces.push_back(NameOf(hop->rtnh_ifindex));
      }
    });
    out.push_back(route);
  });
}

std::string ReadTunOwnership(const std::string& name, TunOwnership& out) {
  out = {};
  // No interface can have an empty name or one this long, so that case returns success with
  // `exists` left false.
  if (name.empty() || name.size() >= IF_NAMESIZE) return {};
  struct {
    nlmsghdr header;
    ifinfomsg body;
    // Room for the IFLA_IFNAME attribute: its header plus a name of up to IF_NAMESIZE bytes with
    // its NUL, aligned.
    char attributes[RTA_SPACE(IF_NAMESIZE)];
  } request{};
  auto* attribute = reinterpret_cast<rtattr*>(request.attributes);
  attribute->rta_type = IFLA_IFNAME;
  attribute->rta_len = static_cast<unsigned short>(RTA_LENGTH(name.size() + 1));
  std::memcpy(RTA_DATA(attribute), name.c_str(), name.size() + 1);
  // The message carries the header, the body and the aligned name attribute; the kernel finds the
  // interface by name because ifi_index stays 0.
  request.header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(sizeof request.body) + RTA_ALIGN(attribute->rta_len));
  request.header.nlmsg_type = RTM_GETLINK;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.body.ifi_family = AF_UNSPEC;

  // Records whether IFLA_INFO_DATA appeared at all. Without it, a TUN interface has no owner or
  // group to report, and that is not the same as having none.
  bool tunData = false;
  RouteSocket socket;
  bool interrupted = false;
  std::string failed = socket.Exchange(request.header, [&](const nlmsghdr& h) {
    const auto* m = static_cast<const ifinfomsg*>(NLMSG_DATA(&h));
    if (h.nlmsg_type != RTM_NEWLINK || h.nlmsg_len < NLMSG_LENGTH(sizeof *m)) return;
    out.exists = true;
    ForEachAttribute(h, sizeof *m, [&](const rtattr& a) {
      if (a.rta_type != IFLA_LINKINFO) return;
      ForEachNested(a, [&](const rtattr& info) {
        if (info.rta_type == IFLA_INFO_KIND)
          out.tun = std::strncmp(static_cast<const char*>(RTA_DATA(&info)), "tun", RTA_PAYLOAD(&info)) == 0;
        if (info.rta_type != IFLA_INFO_DATA) return;
        tunData = true;
        ForEachNested(info, [&](const rtattr& d) {
          if (d.rta_type == IFLA_TUN_OWNER) out.owner = NumberIn(d);
          if (d.rta_type == IFLA_TUN_GROUP) out.group = NumberIn(d);
        });
      });
    });
  }, interrupted);
  // Exchange formats an ENODEV answer exactly this way, so this matches the kernel's "no such
  // device" and treats it as a missing interface, leaving `exists` false.
  if (failed == Failed("rtnetlink", ENODEV)) return {};  // no such interface
  if (!failed.empty()) return "cannot read the network interface " + name + " (" + failed + ")";
  // Kernels before 4.15 do not say whom a TUN interface was made for.
  if (out.tun && !tunData) return "cannot tell whom the network interface " + name + " was made for";
  return {};
}

// The kernel's three named tables are given their names; any other table is shown by its number.
std::string TableName(unsigned table) {
  switch (table) {
    case RT_TABLE_MAIN: return "main";
    case RT_TABLE_LOCAL: return "local";
    case RT_TABLE_DEFAULT: return "default";
  }
  return std::to_string(table);
}

}  // namespace corvane::dialup
