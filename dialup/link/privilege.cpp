#include "privilege.h"

#include <grp.h>
#include <linux/capability.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace corvane::dialup {
namespace {

// The raw system calls: two 32-bit words per set, as version 3 has them.
struct CapabilitySets {
  __user_cap_data_struct data[2]{};
};

bool ReadCapabilities(CapabilitySets& sets) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, sets.data) == 0;
}

bool WriteCapabilities(const CapabilitySets& sets) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, sets.data) == 0;
}

bool Permitted(const CapabilitySets& sets, int cap) {
  return sets.data[cap / 32].permitted & (1u << (cap % 32));
}

bool AnyPermitted(const CapabilitySets& sets) {
  return sets.data[0].permitted != 0 || sets.data[1].permitted != 0;
}

// Only `cap` (or nothing, for -1) in the permitted and effective sets.
std::string SetOnly(int cap) {
  CapabilitySets sets;
  if (cap >= 0) {
    sets.data[cap / 32].permitted = sets.data[cap / 32].effective = 1u << (cap % 32);
  }
  // Ambient capabilities would pass to programs started later; none are.
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  if (!WriteCapabilities(sets)) return std::string("capset: ") + std::strerror(errno);
  return {};
}

}  // namespace

bool RunsWithMorePrivilegeThanCaller() {
  if (getauxval(AT_SECURE) != 0) return true;
  if (getuid() != geteuid() || getgid() != getegid()) return true;
  CapabilitySets sets;
  return getuid() != 0 && ReadCapabilities(sets) && AnyPermitted(sets);
}

std::string KeepOnlyNetAdmin() {
  CapabilitySets sets;
  if (!ReadCapabilities(sets)) return std::string("capget: ") + std::strerror(errno);
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (geteuid() == 0 && uid != 0) {
    // Setuid root: become the caller again. Files and devices are then
    // opened with the caller's own rights; KEEPCAPS holds the permitted set
    // across the change of user, and the capset below trims it.
    if (prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 || setresgid(gid, gid, gid) != 0 ||
        setresuid(uid, uid, uid) != 0)
      return std::string("cannot become the calling user again: ") + std::strerror(errno);
    prctl(PR_SET_KEEPCAPS, 0, 0, 0, 0);
  } else if (getegid() != gid && setresgid(gid, gid, gid) != 0) {
    return std::string("cannot give up the program's group: ") + std::strerror(errno);
  }
  return SetOnly(Permitted(sets, CAP_NET_ADMIN) ? CAP_NET_ADMIN : -1);
}

std::string DropAllCapabilities() {
  CapabilitySets sets;
  if (ReadCapabilities(sets) && !AnyPermitted(sets) && sets.data[0].inheritable == 0 &&
      sets.data[1].inheritable == 0)
    return {};
  return SetOnly(-1);
}

std::string CapabilitySummary() {
  std::ifstream status("/proc/self/status");
  std::string line, summary;
  while (std::getline(status, line)) {
    if (line.starts_with("CapPrm:") || line.starts_with("CapEff:")) {
      for (char& c : line) c = c == '\t' ? ' ' : c;
      summary += (summary.empty() ? "" : ", ") + line;
    }
  }
  return summary;
}

}  // namespace corvane::dialup
