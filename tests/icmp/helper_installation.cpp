/*
 * Builds a private installation in a temporary folder for running the ICMP probe as an
 * unprivileged user. The constructor copies the built probe program and the installed helper into
 * that folder, opens every folder in it to all users, and gives the helper CAP_NET_RAW when asked.
 * ProbeAsUser runs the copied probe inside a network namespace as kProbeUser through setpriv. It
 * then splits the output at the stderr marker into the report, which ParseProbe reads, and the
 * captured stderr text.
 */
#include "helper_installation.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "echo_probe.h"
#include "install_layout/install_layout.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders and overwrites any earlier copy. Mode 0755 lets any user read and run
// the copy. The destination is returned so the caller can store it.
std::string Copy(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms(0755));
  return to;
}

// Opens every folder from the temporary folder down to the user.
void OpenToEveryone(const std::string& root) {
  // The recursive iterator never yields the root itself, so the root is opened first. Only folders
  // are changed, so files keep the mode Copy gave them.
  chmod(root.c_str(), 0755);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) chmod(entry.path().c_str(), 0755);
  }
}

}  // namespace

HelperInstallation::HelperInstallation(HelperGrant grant) {
  // The probe program is taken from the folder of the running program.
  const std::string bin = fs::path(corvane::layout::ProgramFile()).parent_path();
  probe_ = Copy(bin + "/icmp_probe", folder_.File("bin/icmp_probe"));
  helper_ = Copy(
      corvane::layout::InstalledPath(corvane::layout::InstallDir::Libexec, "corvane/corvane-echo"),
      folder_.File("libexec/corvane/corvane-echo"));
  // Runs after both copies so that the bin and libexec folders they created are opened too.
  OpenToEveryone(folder_.Path());
  if (grant == HelperGrant::RawSocket) {
    const corvane::netns::CommandResult r =
        corvane::netns::RunCommand({"setcap", "cap_net_raw+ep", helper_});
    if (!r.ok()) throw std::runtime_error("setcap on the helper's copy failed: " + r.output);
  }
}

std::vector<std::string> HelperInstallation::AsUser(std::vector<std::string> command) {
  const std::string id = std::to_string(kProbeUser);
  // For example, {"/p"} becomes setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all
  // /p, so the program runs with no groups and no inheritable capabilities.
  command.insert(command.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id,
                                   "--clear-groups", "--inh-caps=-all"});
  return command;
}

ProbeResult HelperInstallation::ProbeAsUser(const corvane::netns::Namespace& ns,
                                            const ProbeRequest& request,
                                            std::string* stderrText) const {
  const corvane::netns::CommandResult run = ns.TryExec(AsUser(
      {probe_, request.destination, Hex(request.data), std::to_string(request.replySize),
       std::to_string(request.timeoutMs), request.ttl ? std::to_string(*request.ttl) : "-",
       std::to_string(request.pauseBeforeSendMs)}));
  const std::string marker = "--- stderr\n";
  const std::size_t at = run.output.find(marker);
  // A non-zero status or a missing marker both give a result holding only the failure text, with
  // the status and the whole output.
  if (!run.ok() || at == std::string::npos) {
    ProbeResult failed;
    failed.failure = "probe program failed (status " + std::to_string(run.status) + "): " + run.output;
    return failed;
  }
  // The text after the first marker is stderr, and the text before it is the report.
  if (stderrText) *stderrText = run.output.substr(at + marker.size());
  return ParseProbe(run.output.substr(0, at));
}
