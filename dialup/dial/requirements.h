// What a user needs to dial an entry and reach the device, checked one
// requirement at a time, each with the command that fixes it. Every system
// file and folder read is a field of SystemPlaces, so tests give fixtures.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "dialup/phonebook.h"
#include "platform/desktop_browser.h"

namespace corvane::dialup::check {

struct SystemPlaces {
  std::string groupFile = "/etc/group";
  std::string pingGroupRange = "/proc/sys/net/ipv4/ping_group_range";
  std::string tunDevice = "/dev/net/tun";
  std::string linkHelper;  // libexec/corvane/corvane-link of this installation
  std::string echoHelper;  // libexec/corvane/corvane-echo of this installation
  std::vector<std::string> phonebooks;
  std::string userSettings;  // the user's current.cfg
  platform::DesktopEnvironment desktop;
};

// Who asks: the user's name and ids, and the groups of this login session.
struct Caller {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> sessionGroups;
  bool holdsNetRaw = false;  // CAP_NET_RAW in this process's effective set
};

struct Requirement {
  std::string what;
  bool met = false;
  std::string detail;  // what was found
  std::string fix;     // the command or step that fixes it, when not met
};

// Without `entryName`, the entry is the connName of the user's settings, as
// dialgate dials it; without that either, the entry's own lines say so.
std::vector<Requirement> CheckRequirements(const SystemPlaces& places, const Caller& caller,
                                           std::optional<std::string> entryName);

// "ok   what: detail" or "FAIL what: detail; fix: ...", one line.
std::string FormatRequirement(const Requirement& requirement);

}  // namespace corvane::dialup::check
