// corvane-dial check on fixture machines: a machine where the user has all
// that dialling needs, and that machine with one requirement taken away at a
// time, each named with its fix.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "ci_policy.h"
#include "requirements.h"
#include "temp_dir.h"

namespace {

using corvane::dialup::check::Caller;
using corvane::dialup::check::CheckRequirements;
using corvane::dialup::check::Requirement;
using corvane::dialup::check::SystemPlaces;

// The group ids match the dialout and dip lines that Machine writes into its group file.
constexpr gid_t kDialout = 20;
constexpr gid_t kDip = 30;

// A whole fixture machine under a temporary root, on which every requirement holds. Tests build a
// fresh one, then break one part of it through its places, its caller or its files.
struct Machine {
  corvane::testing::TempDir root;
  SystemPlaces places;
  // The session groups list both dialout and dip, so both group checks pass. The last field, which
  // tests elsewhere set as holdsNetRaw, starts false, so ICMP must come from the echo helper or
  // the ping range.
  Caller caller{"ann", 1000, 1000, {kDialout, kDip}, false};

  Machine() {
    places.groupFile = root.Write("etc/group", "dialout:x:20:ann\ndip:x:30:ann\nann:x:1000:\n");
    // "1 0" is an empty range because the low end is above the high end, so no group may open ping
    // sockets. ICMP therefore passes only through the setuid echo helper.
    places.pingGroupRange = root.Write("proc/ping_group_range", "1\t0\n");
    places.tunDevice = Device("dev/net/tun", 0666, 0);
    // The serial device is mode 0660 in group dialout, so the caller reaches it only through
    // dialout membership.
    Device("dev/ttyUSB0", 0660, kDialout);
    // Mode 04754 is setuid root with no execute bit for others, so the caller needs dip to run the
    // helper. The case that drops it to 0754 expects a setcap fix.
    places.linkHelper = Program("libexec/corvane/corvane-link", 04754, kDip);
    places.echoHelper = Program("libexec/corvane/corvane-echo", 04755, 0);
    places.phonebooks = {root.Write("etc/corvane/phonebook.ini",
                                    "[Device]\ndevice=" + root.File("dev/ttyUSB0") +
                                        "\nlocal=192.168.7.1\nremote=192.168.7.2\n")};
    places.userSettings =
        root.Write("home/ann/current.cfg", "[init]\nconnName=Device\nDevIP=192.168.7.2\n");
    places.desktop.configHome = root.File("home/ann/.config");
    places.desktop.dataHome = root.File("home/ann/.local/share");
    places.desktop.browserAlternative = Program("usr/bin/x-www-browser", 0755, 0);
  }

  // A character device (the null device's numbers) with this mode and group.
  std::string Device(const std::string& name, mode_t mode, gid_t group) const {
    // Write is used to create the parent directories; the regular file is then unlinked so mknod
    // can put the node in its place.
    const std::string path = root.Write(name, "");
    unlink(path.c_str());
    if (mknod(path.c_str(), S_IFCHR | mode, makedev(1, 3)) != 0) ADD_FAILURE() << "mknod " << path;
    Own(path, mode, group);
    return path;
  }

  // Programs are one-line shell scripts; only their owner, group and mode matter to the checks.
  std::string Program(const std::string& name, mode_t mode, gid_t group) const {
    const std::string path = root.Write(name, "#!/bin/sh\n");
    Own(path, mode, group);
    return path;
  }

  // Static so that cases can strip or change privileges on files of a Machine that is already
  // built.
  static void Own(const std::string& path, mode_t mode, gid_t group) {
    // chown first: it clears the setuid bit that chmod then sets.
    if (chown(path.c_str(), 0, group) != 0 || chmod(path.c_str(), mode) != 0) {
      ADD_FAILURE() << "cannot own " << path;
    }
  }
};

// The result is empty exactly when every requirement is met. Each unmet one adds one line, so
// counting newlines counts failures.
std::string Failures(const std::vector<Requirement>& lines) {
  std::string text;
  for (const Requirement& r : lines) {
    if (!r.met) text += corvane::dialup::check::FormatRequirement(r) + "\n";
  }
  return text;
}

class DialCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      // Under the policy that forbids skipping, a non-root run fails instead of passing silently.
      if (corvane::testing::SkippingForbidden()) FAIL() << "needs root (CI=true: not skipped)";
      GTEST_SKIP() << "needs root to make devices and setuid files";
    }
  }
};

TEST_F(DialCheck, MachineWithEverythingPassesEveryLine) {
  const Machine m;
  const auto lines = CheckRequirements(m.places, m.caller, std::nullopt);
  // The fixture machine yields seven requirement lines.
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(Failures(lines), "");
}

TEST_F(DialCheck, EachMissingRequirementIsNamedWithItsFix) {
  struct Case {
    const char* what;
    std::function<void(Machine&)> takeAway;
    std::string failingLine;  // the requirement that fails
    std::string fix;          // part of its fix
  };
  const Case cases[] = {
      {"not in dialout", [](Machine& m) {
         // This case removes dialout from both the group file and the session, so the fix is
         // adduser. The next case drops it only from the session, which calls for a new login.
         m.places.groupFile = m.root.Write("etc/group", "dialout:x:20:\ndip:x:30:ann\n");
         m.caller.sessionGroups = {kDip};
       }, "serial line", "sudo adduser ann dialout"},
      {"dialout joined after login", [](Machine& m) { m.caller.sessionGroups = {kDip}; },
       "serial line", "log out and in again"},
      {"device unplugged", [](Machine& m) { unlink(m.root.File("dev/ttyUSB0").c_str()); },
       "serial line", "plug in the serial adapter"},
      {"link helper without privilege",
       [](Machine& m) { Machine::Own(m.places.linkHelper, 0754, kDip); }, "link helper",
       "setcap cap_net_admin+ep " + std::string("/")},
      {"not in dip", [](Machine& m) {
         m.places.groupFile = m.root.Write("etc/group", "dialout:x:20:ann\ndip:x:30:\n");
         m.caller.sessionGroups = {kDialout};
       }, "link helper group", "sudo adduser ann dip"},
      {"no TUN device", [](Machine& m) { unlink(m.places.tunDevice.c_str()); }, "TUN device",
       "sudo modprobe tun"},
      {"TUN device closed", [](Machine& m) { Machine::Own(m.places.tunDevice, 0600, 0); },
       "TUN device", "sudo chmod 0666 "},
      {"echo helper without privilege",
       [](Machine& m) { Machine::Own(m.places.echoHelper, 0755, 0); }, "ICMP echo",
       "sudo setcap cap_net_raw+ep "},
      {"no browser",
       [](Machine& m) { unlink(m.places.desktop.browserAlternative.c_str()); },
       "default browser", "xdg-settings set default-web-browser"},
      {"entry not in the phonebook",
       [](Machine& m) { m.root.Write("home/ann/current.cfg", "[init]\nconnName=Other\n"); },
       "entry", "sudo corvane-setup --entry 'Other'"},
      {"entry without remote", [](Machine& m) {
         m.root.Write("etc/corvane/phonebook.ini",
                      "[Device]\ndevice=" + m.root.File("dev/ttyUSB0") + "\nlocal=192.168.7.1\n");
       }, "entry", "sudo corvane-setup --entry 'Device'"},
      {"DevIP not the entry's remote", [](Machine& m) {
         m.root.Write("home/ann/current.cfg", "[init]\nconnName=Device\nDevIP=192.168.7.9\n");
       }, "entry", "set DevIP=192.168.7.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Machine per case keeps one case's damage from reaching the next.
    Machine m;
    c.takeAway(m);
    const std::string failures = Failures(CheckRequirements(m.places, m.caller, std::nullopt));
    EXPECT_EQ(std::count(failures.begin(), failures.end(), '\n'), 1) << failures;
    // rfind with position 0 tests a prefix: the single failure must begin with "FAIL  " and the
    // expected requirement name.
    EXPECT_EQ(failures.rfind("FAIL  " + c.failingLine + ": ", 0), 0u) << failures;
    EXPECT_NE(failures.find("; fix: "), std::string::npos) << failures;
    EXPECT_NE(failures.find(c.fix), std::string::npos) << failures;
  }
}

// Ping sockets for one of the user's groups, or CAP_NET_RAW, serve without
// the helper.
TEST_F(DialCheck, IcmpNeedsOnlyOneOfItsThreeWays) {
  Machine m;
  // The echo helper loses setuid, so ICMP must pass by one of the other two ways.
  Machine::Own(m.places.echoHelper, 0755, 0);
  // A range from 0 to 2147483647 covers the caller's groups, 20 and 30.
  m.root.Write("proc/ping_group_range", "0\t2147483647\n");
  EXPECT_EQ(Failures(CheckRequirements(m.places, m.caller, "Device")), "");
  // With the range empty again, holding CAP_NET_RAW alone must satisfy ICMP.
  m.root.Write("proc/ping_group_range", "1\t0\n");
  m.caller.holdsNetRaw = true;
  EXPECT_EQ(Failures(CheckRequirements(m.places, m.caller, "Device")), "");
}

}  // namespace
