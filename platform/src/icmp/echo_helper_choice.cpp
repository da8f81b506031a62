/*
 * Finds this installation's echo helper, checks whether running it would give it CAP_NET_RAW, and
 * builds the single line printed on standard error when no ICMP echo route works. An empty result
 * from WhyHelperCannotServe means the helper can serve. Any other result is passed on as
 * helperProblem, which NoEchoSentence uses only when the socket refusal was about permission.
 * ReportNoEcho prints that sentence at most once per process.
 */
#include "icmp/echo_helper_choice.h"

#include <linux/capability.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "install_layout/install_layout.h"
#include "privilege/file_grants.h"

namespace corvane::platform::icmp {

std::string EchoHelperPath() {
  return layout::InstalledPath(layout::InstallDir::Libexec, "corvane/corvane-echo");
}

// The checks run from the cheapest to the most detailed, and the first one that fails gives the
// reason, so a missing helper is never reported as unprivileged.
std::string WhyHelperCannotServe(const std::string& helper) {
  if (helper.empty()) return "the program's own file cannot be found, nor the echo helper beside it";
  const privilege::FileGrants grants = privilege::ReadFileGrants(helper);
  if (!grants.exists) return "the echo helper " + helper + " is missing";
  if (!grants.executable) return "the echo helper " + helper + " is not executable by this user";
  if (!privilege::GrantsCapability(grants, CAP_NET_RAW)) {
    return "the echo helper " + helper + " has no CAP_NET_RAW; run `" +
           layout::GrantCommand(helper, "cap_net_raw") + "` as root";
  }
  const std::string ignored = privilege::WhyGrantsAreIgnored(helper, CAP_NET_RAW);
  if (!ignored.empty()) return "the echo helper " + helper + " cannot gain CAP_NET_RAW: " + ignored;
  return {};
}

std::string NoEchoSentence(const SocketRefusal& refusal, const std::string& helperProblem) {
  if (refusal.ForPermission()) {
    return "ICMP echo unavailable: this user's group may not open ping sockets, the program lacks "
           "CAP_NET_RAW, and " + helperProblem + " (the package's installation normally grants it); "
           "or allow the group with `sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"`";
  }
  // When permission was not the cause, helperProblem plays no part and both socket errno values
  // are shown as they stand.
  return std::string("ICMP echo unavailable: ping socket: ") + std::strerror(refusal.datagramError) +
         "; raw socket: " + std::strerror(refusal.rawError);
}

void ReportNoEcho(const SocketRefusal& refusal, const std::string& helperProblem) {
  static std::atomic<bool> reported{false};
  // exchange returns the previous value, so only the first caller sees false and prints, even when
  // several threads arrive together.
  if (reported.exchange(true)) return;
  std::fprintf(stderr, "%s\n", NoEchoSentence(refusal, helperProblem).c_str());
}

}  // namespace corvane::platform::icmp
