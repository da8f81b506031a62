// Who owns the serial line, as Linux serial programs agree on it: a UUCP
// lock file naming the connection process while the link lives, respected
// when another live process holds it, taken over when its owner is gone;
// exclusive mode and the lock released at hang-up. What a pseudo-terminal
// cannot show (DTR, DCD, RTS/CTS on the wire) needs real hardware.
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dialup/uucp_lock.h"
#include "link_fixture.h"

namespace corvane::dialup::testing {
namespace {

class LineOwnership : public LinkTest {
 protected:
  std::string LockPath() { return SystemLockDirectory() + "/" + LockFileName(Line().slavePath()); }
  void TearDown() override {
    LinkTest::TearDown();
    if (!lockPath_.empty()) unlink(lockPath_.c_str());  // one a case planted and nobody took
  }
  void PlantLock(const std::string& content) {
    lockPath_ = LockPath();
    std::ofstream(lockPath_) << content;
  }
  std::string lockPath_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LockText(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

int Exclusive(int fd) {
  int on = -1;
  ioctl(fd, TIOCGEXCL, &on);
  return on;
}

// A PID that belonged to a process and no longer does.
pid_t DeadPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(LineOwnership, TheLinkHoldsTheLineByLockFileAndExclusiveModeAndReleasesBoth) {
  ASSERT_FALSE(SystemLockDirectory().empty());
  AddEntry("Device", Line().slavePath(), "flow=rtscts\n");
  HRASCONN handle;
  Dial("Device", &handle);
  ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
  auto record = Record("Device");
  ASSERT_TRUE(record);
  EXPECT_EQ(ReadAll(LockPath()), LockText(record->pid)) << LockPath();
  EXPECT_EQ(Exclusive(Line().slave()), 1);
  termios tio{};
  ASSERT_EQ(tcgetattr(Line().slave(), &tio), 0);
  EXPECT_TRUE(tio.c_cflag & HUPCL) << "closing the line must drop DTR";
  EXPECT_TRUE(tio.c_cflag & CRTSCTS) << "flow=rtscts";
  EXPECT_TRUE(tio.c_cflag & CLOCAL) << "a direct line has no carrier to watch";

  RasHangUpA(handle);
  ASSERT_TRUE(WaitUntilDown("Device"));
  EXPECT_NE(access(LockPath().c_str(), F_OK), 0) << "the lock file outlived the link";
  // The far end (the test) still has the line open: exclusive mode must not
  // outlive the link, or every later dial without root fails with 602.
  EXPECT_EQ(Exclusive(Line().slave()), 0);
}

TEST_F(LineOwnership, LockFilesOfLiveProcessesAreRespectedAndStaleOnesTakenOver) {
  struct Case {
    const char* name;
    std::string lock;
    DWORD dialResult;
  };
  const Case cases[] = {
      {"a live owner (this test)", LockText(getpid()), ERROR_PORT_ALREADY_OPEN},
      {"a live owner, written without padding", std::to_string(getpid()) + "\n",
       ERROR_PORT_ALREADY_OPEN},
      {"an owner that is gone", LockText(DeadPid()), 0},
  };
  ASSERT_FALSE(SystemLockDirectory().empty());
  AddEntry("Device", Line().slavePath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantLock(c.lock);
    HRASCONN handle = nullptr;
    EXPECT_EQ(Dial("Device", &handle), c.dialResult);
    if (c.dialResult == 0) {
      ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
      EXPECT_EQ(ReadAll(LockPath()), LockText(Record("Device")->pid));
      RasHangUpA(handle);
      ASSERT_TRUE(WaitUntilDown("Device"));
    } else {
      EXPECT_EQ(handle, nullptr);
      EXPECT_EQ(ReadAll(LockPath()), c.lock) << "a live owner's lock must stay as it was";
    }
    unlink(LockPath().c_str());
  }
}

}  // namespace
}  // namespace corvane::dialup::testing
