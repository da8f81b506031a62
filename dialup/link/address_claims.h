// What a link may take on this system. Whoever dials, it never takes over an
// address or a route that already belongs to another interface (a remote
// address that is the gateway or a DNS server would otherwise pull everyone's
// traffic onto the link, a local address that is a LAN neighbour's would
// answer for that machine), nor an interface that was not made for its user.
// What cannot be read counts against the link, never for it.
#pragma once
#include <sys/types.h>

#include <string>

namespace corvane::dialup {

// "" when `local` and `remote` are free for the link's interface `ours`
// (empty while the kernel has not named it yet), else a sentence naming the
// interface that already has the address, the network or a route to it, in
// whichever routing table, or saying why that could not be read. The default
// route does not count: every address is behind it.
std::string AddressConflict(const std::string& ours, const std::string& local,
                            const std::string& remote);

// "" when no interface is called `name`, or when it is a TUN interface made
// for this process's user or one of its groups (`ip tuntap add ... user U`
// or `group G`; with both, both must match, as the kernel checks them),
// else a sentence naming whose it is. Asked before the link attaches: with
// CAP_NET_ADMIN the attach alone would rewrite a foreign TUN's flags, and
// without it the kernel still lets anyone attach to one made for no user.
std::string ForeignInterface(const std::string& name, uid_t uid);

}  // namespace corvane::dialup
