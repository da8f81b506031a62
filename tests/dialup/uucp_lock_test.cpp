// Which lock files stand between a dialler and its line: one that a live
// process holding the line wrote counts, and its refusal names who holds it;
// anything another user could have planted, or left by a process that is
// gone, does not; one that does not count and cannot be removed names the
// command that removes it.
#include "dialup/uucp_lock.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "win32/ras.h"

namespace {

using corvane::dialup::LockFileName;
using corvane::dialup::UucpLock;

std::string LockText(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

pid_t DeadPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

class UucpLockFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "planting locks of other users needs root";
    ASSERT_EQ(openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
    dir_ = std::filesystem::temp_directory_path() / ("corvane-locks-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    chmod(dir_.c_str(), 01777);  // as /run/lock: sticky, open to all
    lock_ = (dir_ / LockFileName(name_)).string();
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    std::filesystem::remove_all(dir_);
  }

  // A lock naming `pid`, owned by `owner`, written `age` seconds ago.
  void Plant(pid_t pid, uid_t owner, int age = 0) {
    std::ofstream(lock_) << LockText(pid);
    ASSERT_EQ(chown(lock_.c_str(), owner, owner), 0);
    const time_t then = time(nullptr) - age;
    utimbuf times{then, then};
    ASSERT_EQ(utime(lock_.c_str(), &times), 0);
  }

  // Take as `uid` (root unless given) in a child; its result and sentence.
  std::pair<DWORD, std::string> TakeAs(uid_t uid = 0) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      if (uid != 0 && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(3);
      UucpLock lock(dir_.string());
      std::string problem;
      const DWORD error = lock.Take(name_, problem);
      const std::string said = std::to_string(error) + " " + problem;
      (void)!write(out[1], said.data(), said.size());
      _exit(0);
    }
    close(out[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(out[0]);
    waitpid(child, nullptr, 0);
    const auto blank = said.find(' ');
    return {static_cast<DWORD>(std::stoul(said.substr(0, blank))), said.substr(blank + 1)};
  }

  int master_ = -1, slave_ = -1;
  char name_[256] = {};
  std::filesystem::path dir_;
  std::string lock_;
};

TEST_F(UucpLockFiles, OnlyALockThatItsLiveHolderWroteCounts) {
  constexpr uid_t kSomeone = 65534;
  struct Case {
    const char* what;
    std::function<void()> plant;
    DWORD result;
    const char* says;  // in the refusal
  };
  const std::string myName = program_invocation_short_name;
  const Case cases[] = {
      {"this process holds the line and wrote the lock", [&] { Plant(getpid(), 0, 10); },
       ERROR_PORT_ALREADY_OPEN, ""},
      {"another user planted a lock naming init", [&] { Plant(1, kSomeone); }, 0, nullptr},
      {"a lock left by a process that is gone", [&] { Plant(DeadPid(), kSomeone); }, 0, nullptr},
      {"an old lock naming a live process that does not have the line open",
       [&] { Plant(getppid(), 0, 10); }, 0, nullptr},
      {"a symbolic link in place of a lock",
       [&] { std::filesystem::create_symlink("/etc/hostname", lock_); }, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(lock_);
    c.plant();
    auto [error, problem] = TakeAs();
    EXPECT_EQ(error, c.result) << problem;
    if (c.result != 0) {
      // Names the line, the program, its PID and its user, and the lock file.
      for (const std::string& part : {std::string(name_), myName, "pid " + std::to_string(getpid()),
                                      std::string("user root"), lock_})
        EXPECT_NE(problem.find(part), std::string::npos) << part << " missing from: " << problem;
    }
  }
}

TEST_F(UucpLockFiles, ALockThatDoesNotCountButCannotBeRemovedNamesTheCommand) {
  Plant(DeadPid(), 65534);
  auto [error, problem] = TakeAs(65533);
  EXPECT_EQ(error, ERROR_PORT_ALREADY_OPEN);
  EXPECT_NE(problem.find("has ended"), std::string::npos) << problem;
  EXPECT_NE(problem.find("sudo rm " + lock_), std::string::npos) << problem;
  EXPECT_TRUE(std::filesystem::exists(lock_));
}

}  // namespace
