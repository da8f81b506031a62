/*
 * Reads and narrows this process's capabilities through the raw capget and capset system calls,
 * and undoes a setuid-root start. Each set travels as two 32-bit words, which CurrentCapabilities
 * joins into one 64-bit mask and LimitCapabilitiesTo splits a capability number into. A caller
 * keeping a capability calls BecomeCallerAgain with keepPermitted first, then LimitCapabilitiesTo,
 * since the change of user would otherwise empty the permitted set.
 */
#include "privilege/capabilities.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::privilege {
namespace {

using RawSets = __user_cap_data_struct[2];

// Example: low 0x1 and high 0x2 give 0x0000000200000001.
std::uint64_t Join(std::uint32_t low, std::uint32_t high) {
  return std::uint64_t{low} | (std::uint64_t{high} << 32);
}

// Reads errno, so it must be built before any other call can overwrite the failing call's error.
std::string Failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::optional<CapabilitySets> CurrentCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  RawSets raw{};
  // With version 3, raw[0] holds capabilities 0 to 31 and raw[1] holds 32 to 63.
  if (syscall(SYS_capget, &header, raw) != 0) return std::nullopt;
  return CapabilitySets{Join(raw[0].permitted, raw[1].permitted),
                        Join(raw[0].effective, raw[1].effective),
                        Join(raw[0].inheritable, raw[1].inheritable)};
}

std::string LimitCapabilitiesTo(int capability) {
  RawSets raw{};
  if (capability >= 0) {
    // Example: capability 33 sets bit 1 of raw[1]; the other word stays zero and inheritable is
    // zero in both, so only that one capability remains.
    raw[capability / 32].permitted = raw[capability / 32].effective = 1u << (capability % 32);
  }
  // Ambient capabilities would pass to programs started later; none are.
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  if (syscall(SYS_capset, &header, raw) != 0) return Failed("capset");
  return {};
}

std::string BecomeCallerAgain(bool keepPermitted) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  // Only a setuid-root start by a non-root user changes user; otherwise a differing effective
  // group alone is given up.
  if (geteuid() == 0 && uid != 0) {
    // Files and devices are then opened with the caller's own rights.
    if (keepPermitted && prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) return Failed("keepcaps");
    // The group changes first, because after setresuid to a non-root user the process no longer
    // has the right to change its group ids.
    if (setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) {
      return Failed("cannot become the calling user again");
    }
    // Resetting KEEPCAPS makes any later change of user clear the permitted set again.
    if (keepPermitted) prctl(PR_SET_KEEPCAPS, 0, 0, 0, 0);
  } else if (getegid() != gid && setresgid(gid, gid, gid) != 0) {
    return Failed("cannot give up the program's group");
  }
  return {};
}

}  // namespace corvane::privilege
