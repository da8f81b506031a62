/*
 * Gathers who is running the command and where this installation's files lie, hands both to
 * CheckRequirements, and prints one formatted line per requirement. ThisCaller also fills the home
 * directory through its out-parameter, and UserSettings needs that value, so the caller must be
 * built before the settings path. The exit status is 0 only when every requirement is met.
 */
#include "check_command.h"

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "icmp/echo_helper_choice.h"
#include "install_layout/install_layout.h"
#include "privilege/capabilities.h"
#include "requirements.h"

namespace corvane::dialup::check {
namespace {

// dialgate's settings: $XDG_DATA_HOME/corvane/current.cfg, by default below
// ~/.local/share.
std::string UserSettings(const std::string& home) {
  // Only an absolute XDG_DATA_HOME is used; an unset, empty or relative one falls back to the home
  // directory.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/corvane/current.cfg";
  return home + "/.local/share/corvane/current.cfg";
}

Caller ThisCaller(std::string& home) {
  Caller caller;
  caller.uid = getuid();
  caller.gid = getgid();
  const passwd* user = getpwuid(caller.uid);
  caller.name = user ? user->pw_name : std::to_string(caller.uid);
  const char* homeVariable = std::getenv("HOME");
  // HOME is used when it is absolute, else the password entry's directory, else "/".
  home = homeVariable && homeVariable[0] == '/' ? homeVariable : user ? user->pw_dir : "/";
  const int count = getgroups(0, nullptr);
  caller.sessionGroups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  // If the second call does not report the same count, the list is cleared so no zero-filled slots
  // are taken for groups.
  if (count > 0 && getgroups(count, caller.sessionGroups.data()) != count) caller.sessionGroups.clear();
  const auto sets = privilege::CurrentCapabilities();
  caller.holdsNetRaw = sets && (sets->effective & privilege::Bit(CAP_NET_RAW));
  return caller;
}

}  // namespace

int RunCheck(const std::optional<std::string>& entry) {
  std::string home;
  const Caller caller = ThisCaller(home);
  SystemPlaces places;
  places.linkHelper = layout::InstalledPath(layout::InstallDir::Libexec, "corvane/corvane-link");
  places.echoHelper = platform::icmp::EchoHelperPath();
  places.phonebooks = DefaultPhonebooks();
  places.userSettings = UserSettings(home);
  places.desktop = platform::DesktopEnvironment::FromProcess();
  bool allMet = true;
  // Every requirement is printed even after one fails; a failure only clears allMet.
  for (const Requirement& r : CheckRequirements(places, caller, entry)) {
    std::printf("%s\n", FormatRequirement(r).c_str());
    allMet = allMet && r.met;
  }
  return allMet ? 0 : 1;
}

}  // namespace corvane::dialup::check
