// What a link may take on this system. Whoever dials, it never takes over an
// address or a route that already belongs to another interface (a remote
// address that is the gateway or a DNS server would otherwise pull everyone's
// traffic onto the link), nor an interface that it did not create for this user.
#pragma once
#include <string>

namespace corvane::dialup {

// "" when `local` and `remote` are free for the link's interface `ours`, else
// a sentence naming the interface that already has the address or a route
// to it. The default route does not count: every address is behind it.
std::string AddressConflict(const std::string& ours, const std::string& local,
                            const std::string& remote);

// "" when the TUN interface `name` (TUN flags `flags`) was made by this
// process just now, or is a persistent one made for `uid` (`ip tuntap add
// ... user NAME`), else a sentence naming whose it is. The kernel lets
// anyone attach to a persistent interface made for no user, so only the
// owner recorded in /sys vouches for it.
std::string ForeignInterface(const std::string& name, unsigned flags, unsigned uid);

}  // namespace corvane::dialup
