// Dials by an ordinary user of the machine, made by the test: through a copy
// of corvane-link that has more privilege than its user (cap_net_admin, or
// setuid root), and through the README's recipe without any privilege.
// Whoever dials, a link takes no interface, address or route of someone else.
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "dialup/link_record.h"
#include "http_get.h"
#include "link_fixture.h"
#include "user_bench.h"

namespace corvane::dialup::testing {
namespace {

const std::string kPage = "<html>ordinary user's link</html>\n";
const std::string kPageUrl = std::string("http://") + kDeviceAddress + "/index.htm";

std::string EntryText(const std::string& name, const std::string& device,
                      const std::string& extra = "") {
  return "[" + name + "]\ndevice=" + device + "\nlocal=" + kPcAddress + "\nremote=" +
         kDeviceAddress + "\n" + extra;
}

std::string Ip(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ip"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  testbed::Run(argv, &output);
  return output;
}

// The capability sets of a running process, "CapPrm ... CapEff ...".
std::string CapabilitiesOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line, caps;
  while (std::getline(status, line)) {
    if (line.starts_with("CapPrm:") || line.starts_with("CapEff:")) caps += line + "\n";
  }
  return caps;
}

// What `setfacl -m u:UID:rw PATH` does: an access ACL that lets one more
// user write, while the mode bits still show only root's write.
void LetUserWriteByAcl(const std::string& path, uid_t uid) {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  struct {
    std::uint32_t version = 2;
    Entry entries[5];
  } acl{2, {{0x01, 7, ~0u}, {0x02, 7, uid}, {0x04, 5, ~0u}, {0x10, 7, ~0u}, {0x20, 5, ~0u}}};
  if (setxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) != 0)
    throw std::runtime_error("cannot set an ACL on " + path + ": " + std::strerror(errno));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A process that runs, not one that has ended and waits to be reaped.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

class UserLinks : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    user_ = std::make_unique<testbed::TestUser>(std::vector<std::string>{"dialout"});
    tools_ = std::make_unique<testbed::UserTools>();
    tools_->WriteAs("home/config/corvane/phonebook.ini", "; the user's own\n", user_->uid(),
                    user_->gid());
    // As Debian ships them: /dev/net/tun open to all, serial lines to dialout.
    SetTunMode(0666);
    FreshLine();
  }

  // Another user in `groups` takes the place of the test's first one, with
  // programs of their own and an empty phonebook.
  void ReplaceUser(const std::vector<std::string>& groups) {
    user_ = std::make_unique<testbed::TestUser>(groups);
    tools_ = std::make_unique<testbed::UserTools>();
    WriteUserPhonebook("; the user's own\n");
  }

  // A new line to a new device, as Debian gives serial lines: to dialout.
  void FreshLine() {
    device_.reset();
    line_.reset();
    StartDevice({{"/index.htm", kPage}});
    group* dialout = getgrnam("dialout");
    ASSERT_TRUE(dialout);
    ASSERT_EQ(chown(Line().slavePath().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(Line().slavePath().c_str(), 0660), 0);
  }

  void SetTunMode(mode_t mode) {
    tun_.reset();  // the one mounted last is the one unmounted first
    tun_ = std::make_unique<testbed::TunDeviceMode>(mode);
  }

  void TearDown() override {
    if (user_) {
      // The user's links end before the user does.
      for (const auto& entry : dialled_) user_->Run(pc_->name(), {tools_->dial(), "hangup", entry}, Env());
    }
    tun_.reset();
    tools_.reset();
    user_.reset();
    LinkTest::TearDown();
  }

  std::vector<std::string> Env() const {
    return {"HOME=" + tools_->path() + "/home", "XDG_CONFIG_HOME=" + tools_->path() + "/home/config",
            "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  }

  void WriteUserPhonebook(const std::string& text) const {
    tools_->WriteAs("home/config/corvane/phonebook.ini", text, user_->uid(), user_->gid());
  }

  // corvane-dial as the user; its exit status, and stdout and stderr together.
  int Dial(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::vector<std::string> argv = {tools_->dial()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (args.size() == 2 && args[0] == "up") dialled_.push_back(args[1]);
    return user_->Run(pc_->name(), argv, Env(), output);
  }

  std::optional<LinkRecord> UserRecord(const std::string& entry) const {
    return ReadRecord("/tmp/corvane-" + std::to_string(user_->uid()), entry);
  }

  std::unique_ptr<testbed::TestUser> user_;
  std::unique_ptr<testbed::UserTools> tools_;
  std::unique_ptr<testbed::TunDeviceMode> tun_;
  std::vector<std::string> dialled_;
};

// With cap_net_admin (or setuid root) on corvane-link, a user dials the
// entries root wrote; the link then runs with no capability left.
TEST_F(UserLinks, APrivilegedLinkDialsRootsEntryThenHoldsNoCapability) {
  for (bool setuid : {false, true}) {
    SCOPED_TRACE(setuid ? "setuid root" : "file capability");
    tools_ = std::make_unique<testbed::UserTools>();
    FreshLine();
    setuid ? tools_->SetUidLink() : tools_->GrantLink("cap_net_admin+ep");
    testbed::SystemPhonebook system(EntryText("Device", Line().slavePath()));

    std::string output;
    ASSERT_EQ(Dial({"up", "Device"}, &output), 0) << output;
    auto record = UserRecord("Device");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, RASCS_Connected);
    EXPECT_EQ(CapabilitiesOf(record->pid), "CapPrm:\t0000000000000000\nCapEff:\t0000000000000000\n");
    struct stat st {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(record->pid)).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user_->uid()) << "the link runs as the user who dialled";
    EXPECT_EQ(testbed::HttpGet(kPageUrl), kPage);
    EXPECT_EQ(Dial({"hangup", "Device"}, &output), 0) << output;
  }
}

// The attack: under privilege, the user's own phonebook (any remote
// address) is refused with one line, and no route of the machine moves.
// Nor is a system phonebook that someone other than root could have written.
TEST_F(UserLinks, APrivilegedLinkRefusesEntriesRootDidNotWrite) {
  tools_->GrantLink("cap_net_admin+ep");
  struct Case {
    const char* what;
    std::string systemBook;
    mode_t mode;
    const char* says;
    const char* aclFor = nullptr;  // a path the user may write through an ACL
  };
  WriteUserPhonebook(EntryText("Mine", Line().slavePath()));
  const std::string byAcl = "lets user " + std::to_string(user_->uid()) + " write it";
  for (const Case& c :
       {Case{"the user's own entry", EntryText("Other", Line().slavePath()), 0644,
             "takes entries only from /etc/corvane/phonebook.ini, which has no entry 'Mine'"},
        Case{"a system phonebook everyone may write", EntryText("Mine", Line().slavePath()), 0666,
             "/etc/corvane/phonebook.ini is writable by every user"},
        Case{"a system phonebook the user may write through an ACL", EntryText("Mine", Line().slavePath()),
             0644, byAcl.c_str(), "/etc/corvane/phonebook.ini"},
        Case{"a folder the user may write through an ACL", EntryText("Mine", Line().slavePath()), 0644,
             byAcl.c_str(), "/etc/corvane"}}) {
    SCOPED_TRACE(c.what);
    testbed::SystemPhonebook system(c.systemBook, c.mode);
    if (c.aclFor) LetUserWriteByAcl(c.aclFor, user_->uid());
    std::string routes = Ip({"-4", "route", "show", "table", "all"});
    std::string output;
    EXPECT_NE(Dial({"up", "Mine"}, &output), 0);
    auto lines = Lines(output);
    ASSERT_EQ(lines.size(), 1u) << output;
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("error 623"), std::string::npos) << lines[0];
    EXPECT_EQ(Ip({"-4", "route", "show", "table", "all"}), routes);
  }
}

// A system phonebook of mode 0640 for group dip keeps a dialogue's secrets
// from other users: the link reads it with its caller's rights, so a member
// of dip dials through it, and anyone else is told which group may read it.
TEST_F(UserLinks, ASystemPhonebookOfGroupDipServesItsMembersAlone) {
  tools_->GrantLink("cap_net_admin+ep");
  testbed::SystemPhonebook system(EntryText("Device", Line().slavePath()), 0640);
  ASSERT_EQ(chown("/etc/corvane/phonebook.ini", 0, getgrnam("dip")->gr_gid), 0);
  std::string output;
  EXPECT_NE(Dial({"up", "Device"}, &output), 0);
  EXPECT_NE(output.find("/etc/corvane/phonebook.ini may be read only by the members of group dip; as root, "
                        "adduser " + user_->name() + " dip"),
            std::string::npos)
      << output;

  ReplaceUser({"dialout", "dip"});
  tools_->GrantLink("cap_net_admin+ep");
  ASSERT_EQ(Dial({"up", "Device"}, &output), 0) << output;
  EXPECT_EQ(testbed::HttpGet(kPageUrl), kPage);
  EXPECT_EQ(Dial({"hangup", "Device"}, &output), 0) << output;
}

// A persistent interface made for a group (ip tuntap add ... group G) is
// its members' to dial over, and refused, naming the group, to anyone else.
TEST_F(UserLinks, AnInterfaceMadeForAGroupServesItsMembers) {
  ReplaceUser({"dialout", "dip"});
  tools_->GrantLink("cap_net_admin+ep");
  for (const char* group : {"dip", "tty"}) {
    SCOPED_TRACE(group);
    const bool member = std::string(group) == "dip";
    FreshLine();
    Ip({"tuntap", "add", "dev", "slg0", "mode", "tun", "group", group});
    testbed::SystemPhonebook system(EntryText("Device", Line().slavePath(), "interface=slg0\n"));
    std::string output;
    if (member) {
      ASSERT_EQ(Dial({"up", "Device"}, &output), 0) << output;
      EXPECT_EQ(testbed::HttpGet(kPageUrl), kPage);
      EXPECT_EQ(Dial({"hangup", "Device"}, &output), 0) << output;
    } else {
      EXPECT_NE(Dial({"up", "Device"}, &output), 0);
      EXPECT_NE(output.find("slg0 already exists and is not yours: it was made for group tty, which you are not in"),
                std::string::npos)
          << output;
    }
    Ip({"tuntap", "del", "dev", "slg0", "mode", "tun"});
  }
}

// The README's way without privilege: in dialout, and a persistent
// interface root made for the user with the link's addresses.
TEST_F(UserLinks, TheReadmeRecipeGivesAnOrdinaryUserALink) {
  Ip({"tuntap", "add", "dev", "slu0", "mode", "tun", "user", user_->name()});
  Ip({"addr", "add", kPcAddress, "peer", kDeviceAddress, "dev", "slu0"});
  Ip({"link", "set", "slu0", "mtu", "1006", "up"});
  WriteUserPhonebook(EntryText("Device", Line().slavePath(), "interface=slu0\n"));
  std::string output;
  ASSERT_EQ(Dial({"up", "Device"}, &output), 0) << output;
  EXPECT_EQ(testbed::HttpGet(kPageUrl), kPage);
  EXPECT_EQ(Dial({"hangup", "Device"}, &output), 0) << output;
  Ip({"tuntap", "del", "dev", "slu0", "mode", "tun"});
}

// /tmp/corvane-UID is where a user without a login's /run/user/UID keeps
// link records. One that someone else made first is refused, never used;
// the user's own is made private.
TEST_F(UserLinks, ARecordFolderSomeoneElseMadeIsRefused) {
  WriteUserPhonebook(EntryText("Device", Line().slavePath()));
  const std::string folder = "/tmp/corvane-" + std::to_string(user_->uid());
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  chmod(folder.c_str(), 0777);
  std::string output;
  EXPECT_NE(Dial({"up", "Device"}, &output), 0);
  auto lines = Lines(output);
  ASSERT_EQ(lines.size(), 1u) << output;
  EXPECT_NE(lines[0].find("the folder for link records " + folder + " belongs to root, not to you"),
            std::string::npos)
      << lines[0];
  ASSERT_EQ(rmdir(folder.c_str()), 0);

  Ip({"tuntap", "add", "dev", "slu0", "mode", "tun", "user", user_->name()});
  Ip({"addr", "add", kPcAddress, "peer", kDeviceAddress, "dev", "slu0"});
  Ip({"link", "set", "slu0", "mtu", "1006", "up"});
  WriteUserPhonebook(EntryText("Device", Line().slavePath(), "interface=slu0\n"));
  ASSERT_EQ(Dial({"up", "Device"}, &output), 0) << output;
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, user_->uid());
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(Dial({"hangup", "Device"}, &output), 0) << output;
  Ip({"tuntap", "del", "dev", "slu0", "mode", "tun"});
}

// Each missing permission is named as what it is, with its fix.
TEST_F(UserLinks, EachMissingPermissionIsNamed) {
  Ip({"tuntap", "add", "dev", "rootsl0", "mode", "tun"});
  struct Case {
    const char* what;
    std::string extra;
    std::function<void()> arrange;
    const char* says;
  };
  for (const Case& c :
       {Case{"/dev/net/tun closed", "", [&] { SetTunMode(0600); },
             "no access to /dev/net/tun (mode 0600)"},
        Case{"no interface and no capability", "", [] {}, "needs CAP_NET_ADMIN"},
        Case{"root's interface", "interface=rootsl0\n", [] {},
             "rootsl0 already exists and is not yours: it was made for no user"},
        Case{"a serial line of another group", "",
             [&] { ASSERT_EQ(chown(Line().slavePath().c_str(), 0, getgrnam("tty")->gr_gid), 0); },
             "(group tty, mode 0660): as root, usermod -aG tty "},
        // Root's group is never the advice: no group may use a 0600 line.
        Case{"a serial line of root's alone", "",
             [&] {
               ASSERT_EQ(chown(Line().slavePath().c_str(), 0, 0), 0);
               ASSERT_EQ(chmod(Line().slavePath().c_str(), 0600), 0);
             },
             "(group root, mode 0600): no group may use it; as root, chgrp dialout "},
        // As the package installs it: runnable by one group, which the user is not in.
        Case{"a connection program for another group", "",
             [&] {
               ASSERT_EQ(chown(tools_->link().c_str(), 0, getgrnam("dip")->gr_gid), 0);
               ASSERT_EQ(chmod(tools_->link().c_str(), 0754), 0);
             },
             "it is for the members of group dip; as root, adduser "}}) {
    SCOPED_TRACE(c.what);
    SetTunMode(0666);
    FreshLine();
    c.arrange();
    WriteUserPhonebook(EntryText("Device", Line().slavePath(), c.extra));
    std::string output;
    EXPECT_NE(Dial({"up", "Device"}, &output), 0);
    auto lines = Lines(output);
    // Progress lines on stdout, then the one failure line.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.says), std::string::npos) << output;
  }
  Ip({"tuntap", "del", "dev", "rootsl0", "mode", "tun"});
}

// Everyone sees every link with its user; a user ends only their own, root
// ends anyone's, and the link records that root hung it up.
TEST_F(UserLinks, RootEndsAUsersLinkAndAnotherUserOnlySeesIt) {
  tools_->GrantLink("cap_net_admin+ep");
  testbed::SystemPhonebook system(EntryText("Device", Line().slavePath()));
  testbed::TestUser other;
  const std::vector<std::string> otherEnv = {"HOME=/nonexistent", "XDG_CONFIG_HOME=/nonexistent",
                                             "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  std::string output;
  ASSERT_EQ(Dial({"up", "Device"}, &output), 0) << output;
  auto record = UserRecord("Device");
  ASSERT_TRUE(record);
  const pid_t link = record->pid;
  const std::string owner = user_->name();
  const std::string ownersLink = "pid " + std::to_string(link) + ", user " + owner + ", since ";

  enum class Who { Owner, Other, Root };
  struct Step {
    Who who;
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  for (const Step& step : {
           Step{Who::Root, {"status"}, 0, "Device: connected on "},
           Step{Who::Root, {"status", "Device"}, 0, ownersLink},
           Step{Who::Other, {"status"}, 0, "Device: live, serial " + Line().slavePath() + ", " + ownersLink},
           Step{Who::Other, {"hangup", "Device"}, 1,
                "Device: the live link is user " + owner + "'s (pid " + std::to_string(link) + "); only " +
                    owner + " or root can hang it up"},
           Step{Who::Other, {"hangup"}, 1, "corvane-dial: you have no live link; "},
           Step{Who::Root, {"hangup"}, 1, "corvane-dial: you have no live link; "},
           Step{Who::Owner, {"status", "Device"}, 0, "Device: connected on "},
           Step{Who::Root, {"hangup", "Device"}, 0,
                "Device: hung up (user " + owner + "'s link, pid " + std::to_string(link) + ")"},
           Step{Who::Owner, {"status", "Device"}, 1, "Device: down (last attempt: hung up by corvane-dial (pid "},
           Step{Who::Owner, {"status", "Device"}, 1, ", user root), RAS error 631)"},
           // Without a name, the user's one link.
           Step{Who::Owner, {"up", "Device"}, 0, "Device: connected on "},
           Step{Who::Owner, {"hangup"}, 0, "Device: hung up\n"},
       }) {
    // The user's copy of corvane-dial for the users, the build's for root.
    std::vector<std::string> argv = {step.who == Who::Root ? ProgramBeside("corvane-dial") : tools_->dial()};
    argv.insert(argv.end(), step.args.begin(), step.args.end());
    int status = -1;
    switch (step.who) {
      case Who::Owner: status = Dial(step.args, &output); break;
      case Who::Other: status = other.Run(pc_->name(), argv, otherEnv, &output); break;
      case Who::Root: status = testbed::Run(argv, &output); break;
    }
    SCOPED_TRACE(std::string(step.who == Who::Root ? "root" : step.who == Who::Owner ? "owner" : "other") + ": " +
                 step.args[0] + "\n" + output);
    EXPECT_EQ(status, step.status);
    EXPECT_NE(output.find(step.says), std::string::npos) << step.says;
  }
  EXPECT_FALSE(Running(link)) << "root's hang-up left the link's process running";
}

}  // namespace
}  // namespace corvane::dialup::testing
