// What a test needs to dial as an ordinary user of the machine: the user
// (made with useradd, removed again), the programs where that user can run
// them (a copy of corvane-link may get cap_net_admin), a system phonebook
// that only the test's mount namespace sees, and /dev/net/tun as Debian
// ships it (0666) where this machine has a stricter one. Everything is made
// inside the test's own mount namespace (see PrivateRecordFolder) or
// removed when the test ends. Needs root.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace corvane::dialup::testbed {

class TestUser {
 public:
  // A fresh user with its own group, in `groups` (say "dialout") as well.
  explicit TestUser(const std::vector<std::string>& groups = {});
  ~TestUser();  // removes the user, its group and its record folder in /tmp
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  const std::string& name() const { return name_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

  // Runs `argv` as this user (setpriv: its ids and groups, no capabilities
  // passed on) with `env` as the whole environment, inside the network
  // namespace `netns` as `ip netns exec` enters it (with its own /sys, as a
  // login there would see it); exit status, or -1.
  int Run(const std::string& netns, const std::vector<std::string>& argv,
          const std::vector<std::string>& env, std::string* output = nullptr,
          int timeoutSeconds = 30) const;

 private:
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// A folder of its own mount (a tmpfs without nosuid, so file capabilities
// count), readable by every user: copies of corvane-dial and corvane-link
// laid out as in the build folder, and room for the user's files.
class UserTools {
 public:
  UserTools();
  ~UserTools();
  UserTools(const UserTools&) = delete;
  UserTools& operator=(const UserTools&) = delete;

  const std::string& path() const { return path_; }
  std::string dial() const { return path_ + "/bin/corvane-dial"; }
  const std::string& link() const { return link_; }
  // setcap CAPS on the copy of corvane-link ("cap_net_admin+ep"); throws.
  void GrantLink(const std::string& caps) const;
  // The copy of corvane-link setuid root; throws.
  void SetUidLink() const;
  // Writes `content` to `relative`, made for `owner` (folders on the way too).
  void WriteAs(const std::string& relative, const std::string& content, uid_t owner,
               gid_t group) const;

 private:
  corvane::testing::TempDir mountPoint_;
  std::string path_ = mountPoint_.Path();
  std::string link_;
};

// /etc/corvane as only this test's mount namespace sees it: a root-owned
// folder holding phonebook.ini with `content`, of mode `mode`.
class SystemPhonebook {
 public:
  SystemPhonebook(const std::string& content, mode_t mode = 0644);
  ~SystemPhonebook();
  SystemPhonebook(const SystemPhonebook&) = delete;
  SystemPhonebook& operator=(const SystemPhonebook&) = delete;

 private:
  bool madeFolder_ = false;
};

// /dev/net/tun with mode `mode`, seen only in this mount namespace.
class TunDeviceMode {
 public:
  explicit TunDeviceMode(mode_t mode);
  ~TunDeviceMode();
  TunDeviceMode(const TunDeviceMode&) = delete;
  TunDeviceMode& operator=(const TunDeviceMode&) = delete;

 private:
  corvane::testing::TempDir mountPoint_;
  std::string holder_ = mountPoint_.Path();
};

}  // namespace corvane::dialup::testbed
