#include "icmp/icmp_socket.h"

#include <linux/filter.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "icmp/icmp_wire.h"

namespace corvane::platform::icmp {
namespace {

// The options and filters set here are aids, not needs: the exchange matches
// every reply and error against its own request, and a request whose error
// never arrives ends at its time-out. A kernel that refuses one still gives
// right answers, so a refusal is not an error of the socket.
void EnableOption(int fd, int level, int option) {
  const int on = 1;
  [[maybe_unused]] const int refused = setsockopt(fd, level, option, &on, sizeof on);
}

int OpenDatagramSocket() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return -1;
  // Errors for our requests come through the error queue, with the hop limit
  // and type of service of each reply beside it.
  EnableOption(fd, IPPROTO_IP, IP_RECVERR);
  EnableOption(fd, IPPROTO_IP, IP_RECVTTL);
  EnableOption(fd, IPPROTO_IP, IP_RECVTOS);
  return fd;
}

int OpenRawSocket() {
  const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return -1;
  // A raw socket is handed every ICMP message of the host; let the kernel
  // drop the kinds we never look at (echo requests above all, which a busy
  // host sees many of) so they do not wake us.
  icmp_filter filter{};
  filter.data = ~((1u << kEchoReply) | (1u << kDestinationUnreachable) | (1u << kSourceQuench) |
                  (1u << kTimeExceeded) | (1u << kParameterProblem));
  [[maybe_unused]] const int refused = setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
  return fd;
}

}  // namespace

bool SocketRefusal::ForPermission() const {
  auto permission = [](int error) { return error == EACCES || error == EPERM; };
  return permission(datagramError) && permission(rawError);
}

std::optional<EchoSocket> OpenEchoSocket(SocketRefusal& refusal) {
  int fd = OpenDatagramSocket();
  if (fd >= 0) return EchoSocket{fd, SocketKind::Datagram};
  refusal.datagramError = errno;
  auto raw = OpenRawEchoSocket();
  if (!raw) refusal.rawError = errno;
  return raw;
}

std::optional<EchoSocket> OpenRawEchoSocket() {
  const int fd = OpenRawSocket();
  if (fd < 0) return std::nullopt;
  return EchoSocket{fd, SocketKind::Raw};
}

void KeepOnlyRepliesTo(const EchoSocket& socket, std::uint16_t identifier) {
  if (socket.kind != SocketKind::Raw) return;
  // The program sees the packet from its IP header on. Errors pass: they
  // quote our request, and the exchange matches them itself.
  sock_filter program[] = {
      BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),                     // X = IP header length
      BPF_STMT(BPF_LD | BPF_B | BPF_IND, 0),                      // ICMP type
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kEchoReply, 0, 2),      // not a reply: keep
      BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),                      // echo identifier
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, 0, 1),      // another's reply: drop
      BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF),
      BPF_STMT(BPF_RET | BPF_K, 0),
  };
  sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  [[maybe_unused]] const int refused =
      setsockopt(socket.fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter);
}

}  // namespace corvane::platform::icmp
