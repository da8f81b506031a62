// An installation of the test's own for probes by an unprivileged user: a
// folder with bin/icmp_probe and libexec/corvane/corvane-echo copied from
// the build, the helper given CAP_NET_RAW or not, as the package's
// installation would or would not. The probe program finds that helper
// beside itself, as every program finds its helpers.
#pragma once
#include <string>

#include "netns.h"
#include "temp_dir.h"

struct ProbeRequest;
struct ProbeResult;

enum class HelperGrant { None, RawSocket };

// The unprivileged user the probes run as.
constexpr unsigned kProbeUser = 65534;

class HelperInstallation {
 public:
  // Throws when the copies or setcap fail.
  explicit HelperInstallation(HelperGrant grant);

  const std::string& HelperPath() const { return helper_; }

  // Runs the probe's calls as kProbeUser (no capability, no supplementary
  // group) inside `ns`; what the program wrote on stderr goes to
  // `stderrText` when given.
  ProbeResult ProbeAsUser(const corvane::netns::Namespace& ns, const ProbeRequest& request,
                          std::string* stderrText = nullptr) const;

  // The command line that runs `program` and its arguments as kProbeUser.
  static std::vector<std::string> AsUser(std::vector<std::string> command);

 private:
  corvane::testing::TempDir folder_;
  std::string probe_;
  std::string helper_;
};
