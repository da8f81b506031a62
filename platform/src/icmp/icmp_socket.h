// The socket an ICMP handle sends its echo requests through.
#pragma once
#include <cstdint>
#include <optional>

namespace corvane::platform::icmp {

enum class SocketKind {
  Datagram,  // unprivileged ping socket: the kernel owns the identifier and filters replies
  Raw,       // needs CAP_NET_RAW: sees every ICMP message of the host, filtered by us
};

struct EchoSocket {
  int fd = -1;
  SocketKind kind = SocketKind::Datagram;
};

// Why neither kind of socket could be had: the errno of each attempt.
struct SocketRefusal {
  int datagramError = 0;
  int rawError = 0;
  // Both refused for want of permission, not of memory or descriptors.
  bool ForPermission() const;
};

// The datagram socket where net.ipv4.ping_group_range lets the caller have
// one, the raw socket otherwise. When neither can be had it fills `refusal`
// and returns none.
std::optional<EchoSocket> OpenEchoSocket(SocketRefusal& refusal);

// The raw socket alone (errno when refused), for a program that holds
// CAP_NET_RAW only while it opens it.
std::optional<EchoSocket> OpenRawEchoSocket();

// Has the kernel queue, of all the echo replies a raw socket sees, only those
// that carry `identifier`, so other processes' pings (a flood above all)
// cannot fill the receive queue and crowd our reply out. A datagram socket
// needs nothing: the kernel gives it only its own replies.
void KeepOnlyRepliesTo(const EchoSocket& socket, std::uint16_t identifier);

}  // namespace corvane::platform::icmp
