/*
 * Sets up, as root, what a dialing test needs around it, and each destructor takes its part down
 * again: a throwaway user, a tmpfs holding copies of corvane-dial and corvane-link, a tmpfs over
 * /etc/corvane, and a device node bound over /dev/net/tun. Failing system calls throw with errno's
 * text and failing commands with their output, so a constructor either finishes or hands the test
 * the reason.
 */
#include "user_bench.h"

#include <limits.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dialup/link_client.h"
#include "link_testbed.h"

namespace corvane::dialup::testbed {
namespace fs = std::filesystem;
namespace {

// Reads errno when called, so it must come straight after the call that failed, before anything
// else can change errno.
[[noreturn]] void Throw(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void MustRun(const std::vector<std::string>& argv) {
  std::string output;
  if (testbed::Run(argv, &output) != 0) throw std::runtime_error(argv[0] + " failed: " + output);
}

// Builds a path in the folder holding the running test binary; when readlink fails the path is
// empty, rfind gives npos, npos + 1 wraps to 0, and plain `name` comes back.
std::string ProgramBeside(const std::string& name) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

TestUser::TestUser(const std::vector<std::string>& groups) {
  static std::atomic<int> serial{0};
  // The process id plus a per-process counter keeps names apart across test processes and within
  // one, e.g. cvtest4321x0 then cvtest4321x1.
  name_ = "cvtest" + std::to_string(getpid()) + "x" + std::to_string(serial++);
  std::vector<std::string> argv = {"useradd", "--no-create-home", "--user-group",
                                   "--shell", "/usr/sbin/nologin"};
  std::string list;
  for (const auto& g : groups) list += (list.empty() ? "" : ",") + g;
  if (!list.empty()) argv.insert(argv.end(), {"--groups", list});
  argv.push_back(name_);
  MustRun(argv);
  passwd* pw = getpwnam(name_.c_str());
  if (!pw) throw std::runtime_error("useradd made no " + name_);
  uid_ = pw->pw_uid;
  gid_ = pw->pw_gid;
}

TestUser::~TestUser() {
  testbed::Run({"userdel", name_});
  std::error_code ignored;
  fs::remove_all("/tmp/corvane-" + std::to_string(uid_), ignored);
}

int TestUser::Run(const std::string& netns, const std::vector<std::string>& argv,
                  const std::vector<std::string>& env, std::string* output,
                  int timeoutSeconds) const {
  // env -i empties the inherited environment, takes the NAME=value entries, then treats the first
  // other word as the program, so `env` must come before `argv`.
  std::vector<std::string> command = {"ip", "netns", "exec", netns, "setpriv", "--reuid=" + name_, "--regid=" + name_,
                                      "--init-groups", "--inh-caps=-all", "--", "env", "-i"};
  command.insert(command.end(), env.begin(), env.end());
  command.insert(command.end(), argv.begin(), argv.end());
  return testbed::Run(command, output, timeoutSeconds);
}

UserTools::UserTools() {
  if (mount("corvane-tools", path_.c_str(), "tmpfs", 0, "mode=0755,size=64m") != 0)
    Throw("mount tmpfs on " + path_);
  // The same layout as the build folder's (and an installation's):
  // corvane-dial finds corvane-link relative to itself.
  const std::string helper = FindConnectionHelper();
  const std::string prefix = ProgramBeside("") + "../";
  // For example, with the test binary in /build/bin and the helper at /build/libexec/corvane-link,
  // the relative path is libexec/corvane-link, so the copy sits at path_/libexec/corvane-link
  // beside path_/bin/corvane-dial.
  link_ = path_ + "/" + fs::path(helper).lexically_relative(prefix).string();
  for (const auto& [from, to] : {std::pair{ProgramBeside("corvane-dial"), dial()}, std::pair{helper, link_}}) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to);
    chmod(to.c_str(), 0755);
  }
}

UserTools::~UserTools() {
  // Runs before the members' destructors, so the mount is gone before the TempDir removes its
  // now-empty mount point.
  umount2(path_.c_str(), MNT_DETACH);
}

void UserTools::GrantLink(const std::string& caps) const { MustRun({"setcap", caps, link()}); }

void UserTools::SetUidLink() const {
  // chmod comes after chown because changing a file's owner can clear its set-user-ID bit.
  if (chown(link().c_str(), 0, 0) != 0 || chmod(link().c_str(), 04755) != 0) Throw("chmod u+s");
}

void UserTools::WriteAs(const std::string& relative, const std::string& content, uid_t owner,
                        gid_t group) const {
  fs::path file = path_ + "/" + relative;
  // Walks each folder between path_ and the file, e.g. home then home/.config for
  // home/.config/a.ini; only folders this call creates go to `owner`.
  for (fs::path folder = path_; const auto& part : file.parent_path().lexically_relative(path_)) {
    folder /= part;
    if (mkdir(folder.c_str(), 0700) == 0 && chown(folder.c_str(), owner, group) != 0)
      Throw("chown " + folder.string());
  }
  std::ofstream(file, std::ios::binary) << content;
  if (chown(file.c_str(), owner, group) != 0) Throw("chown " + file.string());
}

SystemPhonebook::SystemPhonebook(const std::string& content, mode_t mode) {
  // Remembers whether the folder was made here, so the destructor removes only a folder that did
  // not exist before.
  madeFolder_ = mkdir("/etc/corvane", 0755) == 0;
  if (mount("corvane-etc", "/etc/corvane", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=1m") != 0)
    Throw("mount tmpfs on /etc/corvane");
  std::ofstream("/etc/corvane/phonebook.ini") << content;
  if (chmod("/etc/corvane/phonebook.ini", mode) != 0) Throw("chmod phonebook.ini");
}

SystemPhonebook::~SystemPhonebook() {
  umount2("/etc/corvane", MNT_DETACH);
  if (madeFolder_) rmdir("/etc/corvane");
}

TunDeviceMode::TunDeviceMode(mode_t mode) {
  // Mounted without nodev, so the device node made in it can be used.
  if (mount("corvane-tun", holder_.c_str(), "tmpfs", MS_NOSUID, "mode=0755,size=1m") != 0)
    Throw("mount tmpfs on " + holder_);
  std::string node = holder_ + "/tun";
  if (mknod(node.c_str(), S_IFCHR | mode, makedev(10, 200)) != 0) Throw("mknod " + node);
  chmod(node.c_str(), mode);
  if (mount(node.c_str(), "/dev/net/tun", nullptr, MS_BIND, nullptr) != 0)
    Throw("bind " + node + " on /dev/net/tun");
}

TunDeviceMode::~TunDeviceMode() {
  umount2("/dev/net/tun", MNT_DETACH);
  umount2(holder_.c_str(), MNT_DETACH);
}

}  // namespace corvane::dialup::testbed
