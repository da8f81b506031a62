/*
 * Decides, for a Caller and the paths in SystemPlaces, whether each thing dialling needs is in
 * place, and builds a Requirement for each with what was found and the step that fixes it.
 * CheckRequirements resolves the entry name, reads the group file once and passes the parsed
 * groups to the checks that explain access through a group. File permissions come from stat
 * results through MayAccess, which picks the owner, group or other bits for the caller's ids and
 * session groups. FormatRequirement turns each result into one printed line.
 */
#include "requirements.h"

#include <arpa/inet.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "icmp/echo_helper_choice.h"
#include "install_layout/install_layout.h"
#include "privilege/file_grants.h"
#include "registry/desktop/key_file.h"

namespace corvane::dialup::check {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  // A file that cannot be opened reads as empty, so a missing group file yields no groups and a
  // missing ping range yields none.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Group {
  std::string name;
  gid_t gid = 0;
  std::vector<std::string> members;
};

std::vector<Group> ReadGroups(const std::string& groupFile) {
  std::vector<Group> groups;
  std::istringstream in(ReadAll(groupFile));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    // Splits a group line on ':'; for example "dialout:x:20:alice,bob" gives gid 20 and members
    // alice and bob, while "dialout:x:20:" yields only three fields and no members.
    for (std::string field; std::getline(split, field, ':');) fields.push_back(field);
    // Lines with fewer than three fields or an empty gid are skipped.
    if (fields.size() < 3 || fields[2].empty()) continue;
    // A gid that is not a number parses as 0.
    Group group{fields[0], static_cast<gid_t>(std::strtoul(fields[2].c_str(), nullptr, 10)), {}};
    if (fields.size() > 3) {
      std::istringstream members(fields[3]);
      for (std::string m; std::getline(members, m, ',');) group.members.push_back(m);
    }
    groups.push_back(group);
  }
  return groups;
}

std::optional<Group> GroupWithId(const std::vector<Group>& groups, gid_t gid) {
  for (const Group& g : groups) {
    // With duplicate gids the first line in the file wins.
    if (g.gid == gid) return g;
  }
  return std::nullopt;
}

bool InSession(const Caller& caller, gid_t gid) {
  return caller.gid == gid || std::find(caller.sessionGroups.begin(), caller.sessionGroups.end(),
                                        gid) != caller.sessionGroups.end();
}

bool ListedIn(const Caller& caller, const Group& group) {
  // The primary gid counts as membership even when the group line does not list the user.
  return caller.gid == group.gid ||
         std::find(group.members.begin(), group.members.end(), caller.name) != group.members.end();
}

// What the kernel's permission check would say for the caller: by the
// owner, group (of this session) or other bits; root reads and writes
// anything and runs what anyone may run.
bool MayAccess(const struct stat& info, const Caller& caller, int mask) {
  // Root may always read and write; to execute, at least one x bit must be set, so mode 0644 with
  // X_OK is refused.
  if (caller.uid == 0) return !(mask & X_OK) || (info.st_mode & 0111);
  // Only one class of bits is used: an owner is judged by the owner bits alone, so mode 0060
  // refuses its owner even when the group may.
  const int shift = info.st_uid == caller.uid ? 6 : InSession(caller, info.st_gid) ? 3 : 0;
  const int allowed = (info.st_mode >> shift) & 7;
  // Every bit asked for in the mask must be allowed.
  return (allowed & mask) == mask;
}

// Access to a file through its group: the fix is to join the group, or,
// for a member whose login session began before, to log in again.
void ThroughGroup(Requirement& r, const std::vector<Group>& groups, const Caller& caller,
                  gid_t gid) {
  const auto group = GroupWithId(groups, gid);
  const std::string name = group ? group->name : std::to_string(gid);
  // Listed in the group but not in this session means the group was added after login, so only
  // logging in again helps.
  if (group && ListedIn(caller, *group) && !InSession(caller, gid)) {
    r.detail += "; " + caller.name + " is in group " + name + " but this login session is not";
    r.fix = "log out and in again";
  } else {
    r.detail += "; " + caller.name + " is not in group " + name;
    // This branch also covers a gid missing from the group file, named then by its number.
    r.fix = "sudo adduser " + caller.name + " " + name + ", then log out and in again";
  }
}

Requirement SerialLine(const std::optional<Entry>& entry, const std::vector<Group>& groups,
                       const Caller& caller) {
  Requirement r{"serial line", false, "", ""};
  // Without an entry there is no device to test, so this counts as met rather than failing.
  if (!entry) {
    r.met = true;
    r.detail = "not checked without an entry";
    return r;
  }
  struct stat info{};
  // The device must exist and be a character device before its permissions are judged.
  if (stat(entry->device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
    r.detail = entry->device + " is not there";
    r.fix = "plug in the serial adapter, or set the entry's device= (sudo corvane-setup lists the ports)";
    return r;
  }
  r.met = MayAccess(info, caller, R_OK | W_OK);
  r.detail = entry->device + (r.met ? " can be opened" : " cannot be opened by " + caller.name);
  if (!r.met) ThroughGroup(r, groups, caller, info.st_gid);
  return r;
}

Requirement LinkHelperPrivilege(const std::string& helper, const Caller& caller) {
  Requirement r{"link helper", false, "", ""};
  const privilege::FileGrants grants = privilege::ReadFileGrants(helper);
  if (!grants.exists) {
    r.detail = helper + " is missing";
    r.fix = "reinstall corvane";
    return r;
  }
  // For root the helper needs no grant of its own, so it is met once the file exists.
  if (caller.uid == 0) {
    r.met = true;
    r.detail = helper + " needs no privilege of its own for root";
    return r;
  }
  r.met = privilege::GrantsCapability(grants, CAP_NET_ADMIN);
  // A setuid root helper is described as such, whatever GrantsCapability decided.
  r.detail = helper + (grants.setuidRoot            ? " is setuid root"
                       : r.met                      ? " has cap_net_admin"
                                                    : " has no privilege to make network interfaces");
  if (!r.met) r.fix = "sudo " + layout::GrantCommand(helper, "cap_net_admin");
  return r;
}

Requirement LinkHelperAccess(const std::string& helper, const std::vector<Group>& groups,
                             const Caller& caller) {
  Requirement r{"link helper group", false, "", ""};
  struct stat info{};
  if (stat(helper.c_str(), &info) != 0) {
    r.detail = helper + " is missing";
    r.fix = "reinstall corvane";
    return r;
  }
  // Only execute permission is judged.
  r.met = MayAccess(info, caller, X_OK);
  r.detail = caller.name + (r.met ? " may run " : " may not run ") + helper;
  if (!r.met) ThroughGroup(r, groups, caller, info.st_gid);
  return r;
}

Requirement TunDevice(const std::string& tun, const Caller& caller) {
  Requirement r{"TUN device", false, "", ""};
  struct stat info{};
  if (stat(tun.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
    r.detail = tun + " is not there";
    r.fix = "sudo modprobe tun";
    return r;
  }
  r.met = MayAccess(info, caller, R_OK | W_OK);
  r.detail = tun + (r.met ? " is usable" : " cannot be opened for reading and writing");
  // The fix lets every user read and write the device.
  if (!r.met) r.fix = "sudo chmod 0666 " + tun;
  return r;
}

// The groups net.ipv4.ping_group_range lets open ping sockets, if it says.
std::optional<std::pair<gid_t, gid_t>> PingRange(const std::string& path) {
  std::istringstream in(ReadAll(path));
  long long low = 0, high = 0;
  // Both numbers are needed; an unreadable or malformed file gives no range, so no group passes
  // the range test.
  if (!(in >> low >> high)) return std::nullopt;
  return std::pair{static_cast<gid_t>(low), static_cast<gid_t>(high)};
}

Requirement IcmpPermission(const SystemPlaces& places, const Caller& caller) {
  // Starts as met: ping sockets for a group, then CAP_NET_RAW, then the echo helper; the first
  // that works wins, and only when all three fail is it unmet.
  Requirement r{"ICMP echo", true, "", ""};
  const auto range = PingRange(places.pingGroupRange);
  // The primary gid is tested along with the session groups.
  std::vector<gid_t> groups = caller.sessionGroups;
  groups.push_back(caller.gid);
  for (gid_t g : groups) {
    // Both ends are inclusive; a range such as "1 0" admits no group, since no gid is both at
    // least 1 and at most 0.
    if (range && range->first <= g && g <= range->second) {
      r.detail = "ping sockets are allowed for group " + std::to_string(g);
      return r;
    }
  }
  if (caller.holdsNetRaw) {
    r.detail = "this process holds CAP_NET_RAW";
    return r;
  }
  const std::string helperProblem = platform::icmp::WhyHelperCannotServe(places.echoHelper);
  // An empty answer means the echo helper can serve.
  if (helperProblem.empty()) {
    r.detail = "through the echo helper " + places.echoHelper;
    return r;
  }
  r.met = false;
  r.detail = "no ping sockets for this user's groups, and " + helperProblem;
  r.fix = "sudo " + layout::GrantCommand(places.echoHelper, "cap_net_raw");
  return r;
}

Requirement Browser(const SystemPlaces& places) {
  Requirement r{"default browser", false, "", ""};
  const auto command = platform::DesktopBrowserCommand(places.desktop);
  r.met = command.has_value();
  r.detail = r.met ? *command : "the desktop names no installed web browser";
  if (!r.met) r.fix = "xdg-settings set default-web-browser BROWSER.desktop";
  return r;
}

std::optional<std::string> Setting(const std::string& settings, const char* key) {
  // Reads from the "init" section, with keys matched regardless of case.
  return platform::desktop::KeyFileValue(ReadAll(settings), "init", key,
                                         platform::desktop::KeyCase::Ignored);
}

Requirement EntryCompleteness(const std::optional<std::string>& name, const Lookup& found,
                              const SystemPlaces& places) {
  Requirement r{"entry", false, "", ""};
  if (!name) {
    r.detail = "no entry named, and no connName in " + places.userSettings;
    r.fix = "name the entry: corvane-dial check ENTRY, or set connName in " + places.userSettings;
    return r;
  }
  if (!found.entry) {
    // An entry that is present but failed to load shows the lookup's problem instead of "not in
    // any phonebook".
    r.detail = "'" + *name + "': " + (found.missing ? "not in any phonebook" : found.problem);
    r.fix = "sudo corvane-setup --entry '" + *name + "'";
    return r;
  }
  const Entry& e = *found.entry;
  std::string missing;
  // Each empty field is listed; for example, an entry lacking device and remote reports "device=,
  // remote=".
  for (const auto& [key, value] : {std::pair{"device", &e.device}, std::pair{"local", &e.local},
                                   std::pair{"remote", &e.remote}}) {
    if (value->empty()) missing += std::string(missing.empty() ? "" : ", ") + key + "=";
  }
  if (!missing.empty()) {
    r.detail = "'" + *name + "' lacks " + missing;
    r.fix = "sudo corvane-setup --entry '" + *name + "'";
    return r;
  }
  // A missing DevIP reads as "", which never matches, since remote is known to be non-empty by
  // now.
  const std::string devIp = Setting(places.userSettings, "DevIP").value_or("");
  r.met = devIp == e.remote;
  r.detail = "'" + *name + "': " + e.device + ", " + e.local + " -> " + e.remote +
             (r.met ? ", DevIP matches" : "; DevIP in " + places.userSettings + " is '" + devIp + "'");
  // The fix sets both DevIP and DevURL from the entry's remote address.
  if (!r.met) r.fix = "set DevIP=" + e.remote + " and DevURL=http://" + e.remote + "/ in " + places.userSettings;
  return r;
}

}  // namespace

std::vector<Requirement> CheckRequirements(const SystemPlaces& places, const Caller& caller,
                                           std::optional<std::string> entryName) {
  // connName is used only when no name was given, and an empty name counts as none.
  if (!entryName) entryName = Setting(places.userSettings, "connName");
  if (entryName && entryName->empty()) entryName.reset();
  // Without a name an empty Lookup is passed on, so the checks that depend on an entry see none.
  const Lookup found = entryName ? FindEntry(*entryName, places.phonebooks) : Lookup{};
  const std::vector<Group> groups = ReadGroups(places.groupFile);
  // The requirements are returned, and so printed, in this fixed order.
  return {SerialLine(found.entry, groups, caller),
          LinkHelperPrivilege(places.linkHelper, caller),
          LinkHelperAccess(places.linkHelper, groups, caller),
          TunDevice(places.tunDevice, caller),
          IcmpPermission(places, caller),
          Browser(places),
          EntryCompleteness(entryName, found, places)};
}

std::string FormatRequirement(const Requirement& r) {
  // Both prefixes are padded to the same width so the names line up.
  std::string line = (r.met ? "ok    " : "FAIL  ") + r.what + ": " + r.detail;
  // A fix is shown only for an unmet requirement that has one.
  if (!r.met && !r.fix.empty()) line += "; fix: " + r.fix;
  return line;
}

}  // namespace corvane::dialup::check
