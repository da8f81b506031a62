// readyscan on real machines: fixture folders with and without each thing a
// link needs, read through the real registry with no hive speaking for the
// machine's keys (or with one that does, which then wins). The sequence runs
// as an ordinary user (nobody) where the test runs as root, since root may
// run and open everything.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "ci_policy.h"
#include "platform/hive_registry.h"
#include "precheck_fixture.h"
#include "temp_dir.h"
#include "../platform_basics/child_run.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDebian12 = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\nVERSION_ID=\"12\"\n";

// A machine as a set of files below a root folder.
struct MachineFiles {
  const char* osRelease = kDebian12;  // nullptr: no os-release at all
  bool osReleaseInUsrLib = false;     // only the fallback place has it
  int helperMode = 04755;             // -1: no link helper
  bool helperCapability = false;      // cap_net_admin in the helper's permitted set
  enum class Tun { Usable, OwnerOnly, PlainFile, Missing } tun = Tun::Usable;
  const char* hive = nullptr;         // the system hive's text, if any
};

// Files with cap_net_admin in the permitted set, as setcap writes them.
bool GiveNetAdmin(const std::string& file) {
  vfs_cap_data data{};
  data.magic_etc = VFS_CAP_REVISION_2;
  data.data[0].permitted = 1u << CAP_NET_ADMIN;
  return ::setxattr(file.c_str(), "security.capability", &data, sizeof data, 0) == 0;
}

enum class Outcome { NotWindows95, NoDialUp, NoSlip, Started };

class MachineAnswersTest : public PrecheckSequenceTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      if (SkippingForbidden()) FAIL() << "needs root to make devices and privileged files (CI=true)";
      GTEST_SKIP() << "needs root to make devices and privileged files";
    }
    fs::permissions(root_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  }

  // Lays out the machine in a fresh folder below the root and gives its places.
  corvane::platform::MachinePlaces Lay(const MachineFiles& m, const std::string& name) {
    const std::string base = name + "/";
    if (m.osRelease) root_.Write(base + (m.osReleaseInUsrLib ? "usr/lib/os-release" : "etc/os-release"), m.osRelease);
    const std::string helper = root_.File(base + "libexec/corvane/corvane-link");
    if (m.helperMode >= 0) {
      root_.Write(base + "libexec/corvane/corvane-link", "#!/bin/sh\n");
      EXPECT_EQ(::chmod(helper.c_str(), static_cast<mode_t>(m.helperMode)), 0);
      if (m.helperCapability) {
        EXPECT_TRUE(GiveNetAdmin(helper)) << std::strerror(errno);
      }
    }
    fs::create_directories(root_.File(base + "dev/net"));
    const std::string tun = root_.File(base + "dev/net/tun");
    if (m.tun == MachineFiles::Tun::PlainFile) root_.Write(base + "dev/net/tun", "");
    if (m.tun == MachineFiles::Tun::Usable || m.tun == MachineFiles::Tun::OwnerOnly) {
      const mode_t mode = m.tun == MachineFiles::Tun::Usable ? 0666 : 0600;
      EXPECT_EQ(::mknod(tun.c_str(), S_IFCHR | mode, makedev(10, 200)), 0) << std::strerror(errno);
      EXPECT_EQ(::chmod(tun.c_str(), mode), 0);
    }
    for (auto it = fs::recursive_directory_iterator(root_.File(name)); it != fs::end(it); ++it)
      if (it->is_directory()) fs::permissions(it->path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    return {root_.File(name), helper};
  }

  // What readyscan shows on this machine, run as `asNobody` says; the user
  // answers OK to every box and warning and to the main dialog. No hive
  // names a browser, so the browser warning comes before the main dialog.
  std::string Show(const MachineFiles& m, const std::string& name, bool asNobody, Outcome outcome) {
    std::vector<fs::path> hives;
    if (m.hive) hives.push_back(root_.Write(name + "/hive.reg", std::string("REGEDIT4\r\n\r\n") + m.hive));
    platform::HiveRegistry registry(hives, std::nullopt, Lay(m, name));
    useRegistry.reset();
    platform::ScopedService<platform::Registry> useMachine(registry);
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    const int status = basics_test::RunInChild(
        [&] {
          ::close(pipe[0]);
          // The scripted user throws at a window it did not expect; the child
          // says so and ends rather than run the rest of the tests itself.
          std::string text;
          try {
            script::Transcript seen;
            UserScript scenes;
            if (outcome == Outcome::NotWindows95 || outcome == Outcome::NoDialUp) scenes.AnswerBox(IDOK);
            if (outcome == Outcome::NoSlip) scenes.InDialog(IDD_NO_SLIP, {user::Press(IDOK)});
            if (outcome == Outcome::NoSlip || outcome == Outcome::Started) {
              scenes.InDialog(IDD_NO_BROWSER_WARN, {user::Press(IDOK)});
              scenes.InDialog(IDD_INSTALL_DIALOG, {user::Press(IDOK)});
            }
            script::ScriptWindowSystem scripted{scenes, seen};
            app.InitInstance();
            text = seen.Text() + (scenes.Done() ? "" : "scenes never shown:" + scenes.Pending());
          } catch (const std::exception& e) {
            text = std::string("unexpected: ") + e.what();
          }
          return ::write(pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
        },
        {.asNobody = asNobody});
    ::close(pipe[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipe[0]);
    return status == 0 ? text : "child ended with " + std::to_string(status) + ": " + text;
  }

  TempDir root_;
};

// Each requirement missing in turn, and the hives that speak for a key.
TEST_F(MachineAnswersTest, EachRequirementOfTheMachineDecidesItsCheck) {
  using Tun = MachineFiles::Tun;
  // The line each outcome ends on.
  const std::map<Outcome, std::string> lastLine = {
      {Outcome::NotWindows95, "  " + kNotWindows95Box + " -> 1\n"},
      {Outcome::NoDialUp, "  " + kNoDialUpBox + " -> 1\n"},
      {Outcome::NoSlip, kSetupLine + "\n"},
      {Outcome::Started, kSetupLine + "\n"}};
  const struct {
    const char* what;
    MachineFiles machine;
    bool asNobody;
    Outcome outcome;
  } cases[] = {
      {"everything there, setuid root helper", {}, true, Outcome::Started},
      {"helper with cap_net_admin", {.helperMode = 0755, .helperCapability = true}, true, Outcome::Started},
      {"os-release only in usr/lib", {.osReleaseInUsrLib = true}, true, Outcome::Started},
      {"Debian 13", {.osRelease = "ID=debian\nVERSION_ID=\"13\"\n"}, true, Outcome::Started},
      {"Debian 11", {.osRelease = "ID=debian\nVERSION_ID=\"11\"\n"}, true, Outcome::NotWindows95},
      {"another distribution", {.osRelease = "ID=ubuntu\nID_LIKE=debian\nVERSION_ID=\"24.04\"\n"}, true,
       Outcome::NotWindows95},
      {"no os-release", {.osRelease = nullptr}, true, Outcome::NotWindows95},
      {"no link helper", {.helperMode = -1}, true, Outcome::NoDialUp},
      {"helper only for its group", {.helperMode = 04754}, true, Outcome::NoDialUp},
      {"helper without privilege", {.helperMode = 0755}, true, Outcome::NoDialUp},
      {"helper without privilege, run by root", {.helperMode = 0755}, false, Outcome::Started},
      {"TUN device only for root", {.tun = Tun::OwnerOnly}, true, Outcome::NoSlip},
      {"TUN device only for root, run by root", {.tun = Tun::OwnerOnly}, false, Outcome::Started},
      {"a plain file in the TUN device's place", {.tun = Tun::PlainFile}, false, Outcome::NoSlip},
      {"no TUN device", {.tun = Tun::Missing}, true, Outcome::NoSlip},
      {"a hive's version wins", {.hive = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
                                          "\"Version\"=\"Windows 98\"\r\n"},
       true, Outcome::NotWindows95},
      {"a hive that deletes a key above dial-up networking",
       {.hive = "[-HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\RemoteAccess]\r\n"}, true,
       Outcome::NoDialUp},
      {"a hive's SLIP key on a machine without TUN",
       {.tun = Tun::Missing,
        .hive = "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\RemoteAccess\\Authentication\\"
                "SMM_Files\\SLIP]\r\n"},
       true, Outcome::Started},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string text = Show(c.machine, "m" + std::to_string(n++), c.asNobody, c.outcome);
    EXPECT_TRUE(text.ends_with(lastLine.at(c.outcome))) << c.what << "\n" << text;
    const bool slipWarned = text.find(kOpenNoSlip) != std::string::npos;
    EXPECT_EQ(slipWarned, c.outcome == Outcome::NoSlip) << c.what << "\n" << text;
  }
}

}  // namespace
}  // namespace corvane::testing
