/*
 * Tells whether this process holds privilege its caller lacks, and narrows its capabilities
 * through the privilege helpers. KeepOnlyNetAdmin reads the capability sets before becoming the
 * caller again, so the CAP_NET_ADMIN test uses the sets the process started with.
 */
#include "privilege.h"

#include <linux/capability.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "privilege/capabilities.h"

namespace corvane::dialup {

bool RunsWithMorePrivilegeThanCaller() {
  if (getauxval(AT_SECURE) != 0) return true;
  if (getuid() != geteuid() || getgid() != getegid()) return true;
  const auto sets = privilege::CurrentCapabilities();
  // Root calling with capabilities gains nothing, and a failed capability read counts as holding
  // none.
  return getuid() != 0 && sets && sets->permitted != 0;
}

std::string KeepOnlyNetAdmin() {
  const auto sets = privilege::CurrentCapabilities();
  if (!sets) return std::string("capget: ") + std::strerror(errno);
  // A setuid-root start becomes the caller again; the permitted set is kept
  // across the change of user so that the cut below can leave CAP_NET_ADMIN.
  if (std::string failed = privilege::BecomeCallerAgain(true); !failed.empty()) return failed;
  const bool netAdmin = (sets->permitted & privilege::Bit(CAP_NET_ADMIN)) != 0;
  return privilege::LimitCapabilitiesTo(netAdmin ? CAP_NET_ADMIN : -1);
}

std::string DropAllCapabilities() {
  const auto sets = privilege::CurrentCapabilities();
  // Skips the change when nothing is permitted or inheritable.
  if (sets && sets->permitted == 0 && sets->inheritable == 0) return {};
  return privilege::LimitCapabilitiesTo(-1);
}

std::string CapabilitySummary() {
  std::ifstream status("/proc/self/status");
  std::string line, summary;
  while (std::getline(status, line)) {
    if (line.starts_with("CapPrm:") || line.starts_with("CapEff:")) {
      // Tabs become spaces so that each line reads as one field in the log.
      for (char& c : line) c = c == '\t' ? ' ' : c;
      summary += (summary.empty() ? "" : ", ") + line;
    }
  }
  return summary;
}

}  // namespace corvane::dialup
