// The machine's own answers to readyscan's requirements: the system from
// os-release, dial-up networking from the link helper's file, SLIP support
// from the TUN device. Each is read as the user who runs readyscan, since a
// requirement is met only if this user's links can come up.
#include "platform/machine_facts.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "install_layout/install_layout.h"
#include "privilege/file_grants.h"
#include "registry/small_file.h"

namespace corvane::platform {
namespace {

// One value of an os-release file: KEY=value, the value possibly in single
// or double quotes, with backslash escapes inside double quotes.
std::string ShellValue(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    const bool escapes = raw.front() == '"';
    raw = raw.substr(1, raw.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (escapes && raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
    return value;
  }
  return std::string(raw);
}

struct OsRelease {
  std::string id, versionId, prettyName;
};

// os-release(5): /etc/os-release, or /usr/lib/os-release where the first is missing.
std::optional<OsRelease> ReadOsRelease(const std::filesystem::path& root) {
  for (const char* place : {"etc/os-release", "usr/lib/os-release"}) {
    const auto text = registry::ReadSmallFile(root / place);
    if (!text) continue;
    OsRelease release;
    // Split by hand: a string stream would set up the C++ locale machinery,
    // which costs dialgate (whose browser lookup reads these facts) more
    // memory than the rest of its start.
    std::string_view rest(*text);
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const auto equals = line.find('=');
      if (line.empty() || line[0] == '#' || equals == std::string_view::npos) continue;
      const std::string_view key = line.substr(0, equals);
      const std::string value = ShellValue(line.substr(equals + 1));
      if (key == "ID") release.id = value;
      if (key == "VERSION_ID") release.versionId = value;
      if (key == "PRETTY_NAME") release.prettyName = value;
    }
    return release;
  }
  return std::nullopt;
}

MachineFact SupportedSystem(const std::filesystem::path& root) {
  const auto release = ReadOsRelease(root);
  if (!release) return {false, "this system has no os-release file, so it is not one Corvane supports (Debian 12 or 13)"};
  if (IsSupportedSystem(release->id, release->versionId)) return {true, {}};
  const std::string name = release->prettyName.empty() ? release->id + " " + release->versionId
                                                       : release->prettyName;
  return {false, "this system is " + name + "; Corvane supports Debian 12 and 13"};
}

MachineFact DialUp(const std::filesystem::path& helper) {
  const std::string name = helper.empty() ? std::string("the link helper corvane-link") : helper.string();
  struct stat st {};
  if (helper.empty() || ::stat(helper.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return {false, name + " is not installed"};
  if (::faccessat(AT_FDCWD, helper.c_str(), X_OK, AT_EACCESS) != 0)
    return {false, name + " may not be run by you: an administrator adds you to the groups dip and "
                          "dialout (adduser YOU dip), then you log in again"};
  if (::geteuid() == 0) return {true, {}};
  // The link helper raises what its file permits, so a permitted
  // CAP_NET_ADMIN is enough without the effective flag; neither counts where
  // the kernel would not honour it (a nosuid mount above all).
  const privilege::FileGrants grants = privilege::ReadFileGrants(helper.string());
  const bool permitted = grants.setuidRoot || (grants.fileCapabilities & (std::uint64_t{1} << CAP_NET_ADMIN));
  if (permitted && privilege::WhyGrantsAreIgnored(helper.string(), CAP_NET_ADMIN).empty()) return {true, {}};
  return {false, name + " has no privilege to make network interfaces (as root: " +
                        layout::GrantCommand(helper, "cap_net_admin") + ")"};
}

// The link helper opens /dev/net/tun with the user's own rights (it keeps
// only CAP_NET_ADMIN, which the device's mode does not yield to), so the
// device must be the TUN device and open for reading and writing to this user.
MachineFact Slip(const std::filesystem::path& root) {
  const std::filesystem::path tun = root / "dev/net/tun";
  struct stat st {};
  if (::stat(tun.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != 10 ||
      minor(st.st_rdev) != 200)
    return {false, "this system has no TUN device /dev/net/tun (as root: modprobe tun)"};
  if (::faccessat(AT_FDCWD, tun.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
    return {false, "you may not open /dev/net/tun, which links need (as root: chmod 0666 /dev/net/tun, "
                   "as Debian's udev rules make it)"};
  return {true, {}};
}

}  // namespace

// The package is built and tested on Debian 12 and on 13, each release's
// package depending on that release's libraries. A Debian 12 package also
// installs on 13, whose 64-bit time libraries provide the old names.
bool IsSupportedSystem(const std::string& id, const std::string& versionId) {
  return id == "debian" && (versionId == "12" || versionId == "13");
}

MachineFacts MachineFacts::Read(const MachinePlaces& places) {
  return {SupportedSystem(places.systemRoot), DialUp(places.linkHelper), Slip(places.systemRoot)};
}

}  // namespace corvane::platform
