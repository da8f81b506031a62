#include "dialup/tun_interface.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "dialup/segment_coalescer.h"
#include "win32/ras.h"

namespace corvane::dialup {
namespace {

std::string UserName(uid_t uid = geteuid()) {
  if (passwd* pw = getpwuid(uid)) return pw->pw_name;
  return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  if (group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

std::string Recipe(const InterfaceConfig& c, const std::string& name) {
  return "ip tuntap add dev " + name + " mode tun user " + UserName() + " && ip addr add " +
         c.local + " peer " + c.remote + " dev " + name + " && ip link set " + name + " mtu " +
         std::to_string(c.mtu) + " up" +
         (c.name.empty() ? " (and set interface=" + name + " in the phonebook entry)" : "");
}

std::string DeviceMode() {
  struct stat st {};
  if (stat("/dev/net/tun", &st) != 0) return "";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
  return std::string(" (mode ") + mode + ")";
}

// Each refusal names the permission that is actually missing.
std::string NoTunAccess() {
  return "no access to /dev/net/tun" + DeviceMode() +
         ": every user needs read and write access to it (Debian makes it 0666; as root: chmod "
         "0666 /dev/net/tun)";
}

std::string NoNetAdminToCreate(const InterfaceConfig& c) {
  std::string name = c.name.empty() ? "sl0" : c.name;
  return "no permission to create network interface " + name +
         " (that needs CAP_NET_ADMIN): dial an entry of /etc/corvane/phonebook.ini through the "
         "installed corvane-link, which has that privilege for the members of group dip (as root: "
         "adduser YOU dip, then log in again), or dial as root, or as root prepare a persistent "
         "interface: " + Recipe(c, name);
}

std::string NotYourInterface(const std::string& name) {
  std::string owner, group;
  std::ifstream("/sys/class/net/" + name + "/owner") >> owner;
  std::ifstream("/sys/class/net/" + name + "/group") >> group;
  const bool forUser = !owner.empty() && owner != "-1", forGroup = !group.empty() && group != "-1";
  std::string whose = forUser    ? "it was made for " + UserName(static_cast<uid_t>(std::stoul(owner)))
                      : forGroup ? "it was made for group " + GroupName(static_cast<gid_t>(std::stoul(group))) +
                                       ", which you are not in"
                                 : "it was made for no user";
  return "the network interface " + name + " exists but you may not use it (" + whose +
         "): as root, ip tuntap del dev " + name + " mode tun, then ip tuntap add dev " + name +
         " mode tun user " + UserName();
}

std::string NoNetAdminToConfigure(const InterfaceConfig& c, const std::string& name) {
  return "the network interface " + name + " is yours, but setting its addresses needs "
         "CAP_NET_ADMIN: as root, ip addr add " + c.local + " peer " + c.remote + " dev " + name +
         " && ip link set " + name + " mtu " + std::to_string(c.mtu) + " up";
}

sockaddr IPv4(const std::string& text) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  inet_pton(AF_INET, text.c_str(), &in.sin_addr);
  sockaddr out{};
  std::memcpy(&out, &in, sizeof in);
  return out;
}

bool SameAddress(const sockaddr& a, const std::string& text) {
  sockaddr b = IPv4(text);
  return std::memcmp(&reinterpret_cast<const sockaddr_in&>(a).sin_addr,
                     &reinterpret_cast<const sockaddr_in&>(b).sin_addr, sizeof(in_addr)) == 0;
}

// A persistent interface prepared by an administrator may already carry the
// right settings; then an unprivileged link can use it as it is.
bool AlreadyConfigured(int sock, const std::string& name, const InterfaceConfig& c) {
  ifreq req{};
  std::strncpy(req.ifr_name, name.c_str(), IFNAMSIZ - 1);
  if (ioctl(sock, SIOCGIFADDR, &req) != 0 || !SameAddress(req.ifr_addr, c.local)) return false;
  if (ioctl(sock, SIOCGIFDSTADDR, &req) != 0 || !SameAddress(req.ifr_dstaddr, c.remote))
    return false;
  if (ioctl(sock, SIOCGIFMTU, &req) != 0 || static_cast<unsigned>(req.ifr_mtu) != c.mtu)
    return false;
  return ioctl(sock, SIOCGIFFLAGS, &req) == 0 && (req.ifr_flags & IFF_UP);
}

// The line carries IPv4 only. Without this, an interface with an MTU of
// 1280 or more gets an IPv6 link-local address when it comes up and starts
// sending router solicitations. It needs CAP_NET_ADMIN; without it (a
// persistent interface prepared by an administrator) the packet pump still
// keeps whatever is not IPv4 off the line.
void DisableIPv6(const std::string& name) {
  std::string path = "/proc/sys/net/ipv6/conf/" + name + "/disable_ipv6";
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;  // no IPv6 in this kernel or namespace, or no permission
  (void)!write(fd, "1\n", 2);
  close(fd);
}

}  // namespace

TunInterface::~TunInterface() { Close(); }

void TunInterface::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

DWORD TunInterface::Create(const InterfaceConfig& config, std::string& problem, const Vet& vet) {
  fd_ = open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    int err = errno;
    if (err == EACCES || err == EPERM) {
      problem = NoTunAccess();
    } else {
      problem = std::string("/dev/net/tun: ") + std::strerror(err);
    }
    return ERROR_PORT_NOT_AVAILABLE;
  }
  if (vet) {
    if (std::string refusal = vet(config.name); !refusal.empty()) {
      problem = refusal;
      Close();
      return ERROR_PORT_NOT_AVAILABLE;
    }
  }
  ifreq req{};
  // With a virtio-net header before each packet the pump may hand the
  // kernel several TCP segments in one write (see SegmentCoalescer).
  req.ifr_flags = static_cast<short>(IFF_TUN | IFF_NO_PI | (config.offloadHeader ? IFF_VNET_HDR : 0));
  std::strncpy(req.ifr_name, config.name.empty() ? "sl%d" : config.name.c_str(), IFNAMSIZ - 1);
  if (ioctl(fd_, TUNSETIFF, &req) != 0) {
    int err = errno;
    bool exists = !config.name.empty() && InterfaceExists(config.name);
    problem = err != EPERM && err != EACCES
                  ? "cannot create network interface: " + std::string(std::strerror(err))
              : exists ? NotYourInterface(config.name)
                       : NoNetAdminToCreate(config);
    Close();
    return ERROR_PORT_NOT_AVAILABLE;
  }
  name_ = req.ifr_name;
  // The header's size belongs to the device and outlives this descriptor
  // on a persistent interface; set it to the one the pump writes.
  int headerSize = sizeof(OffloadHeader);
  offloadHeader_ = config.offloadHeader;
  if (offloadHeader_ && ioctl(fd_, TUNSETVNETHDRSZ, &headerSize) != 0) {
    problem = "cannot set up network interface " + name_ + ": " + std::strerror(errno);
    Close();
    return ERROR_PORT_NOT_AVAILABLE;
  }
  // A persistent interface is vetted again once attached: someone with
  // CAP_NET_ADMIN may have made one of that name after the first vet.
  ifreq now{};
  const bool persistent = ioctl(fd_, TUNGETIFF, &now) != 0 || (now.ifr_flags & IFF_PERSIST);
  if (vet && persistent) {
    if (std::string refusal = vet(name_); !refusal.empty()) {
      problem = refusal;
      Close();
      return ERROR_PORT_NOT_AVAILABLE;
    }
  }
  return Configure(config, problem);
}

DWORD TunInterface::Configure(const InterfaceConfig& c, std::string& problem) {
  int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    problem = std::string("socket: ") + std::strerror(errno);
    Close();
    return ERROR_PORT_NOT_AVAILABLE;
  }
  auto request = [&] {
    ifreq req{};
    std::strncpy(req.ifr_name, name_.c_str(), IFNAMSIZ - 1);
    return req;
  };
  ifreq addr = request(), peer = request(), mtu = request(), flags = request();
  addr.ifr_addr = IPv4(c.local);
  peer.ifr_dstaddr = IPv4(c.remote);
  mtu.ifr_mtu = static_cast<int>(c.mtu);
  bool ok = ioctl(sock, SIOCSIFADDR, &addr) == 0 && ioctl(sock, SIOCSIFDSTADDR, &peer) == 0 &&
            ioctl(sock, SIOCSIFMTU, &mtu) == 0 && ioctl(sock, SIOCGIFFLAGS, &flags) == 0;
  int err = errno;
  if (ok) {
    DisableIPv6(name_);
    flags.ifr_flags |= IFF_UP | IFF_RUNNING | IFF_POINTOPOINT;
    ok = ioctl(sock, SIOCSIFFLAGS, &flags) == 0;
    err = errno;
  }
  if (!ok && (err == EPERM || err == EACCES) && AlreadyConfigured(sock, name_, c)) ok = true;
  close(sock);
  if (ok) return 0;
  problem = err == EPERM || err == EACCES
                ? NoNetAdminToConfigure(c, name_)
                : "cannot configure " + name_ + ": " + std::string(std::strerror(err));
  Close();
  return ERROR_PORT_NOT_AVAILABLE;
}

bool InterfaceExists(const std::string& name) { return if_nametoindex(name.c_str()) != 0; }

}  // namespace corvane::dialup
