// Interrupting a dialler (Ctrl-C, SIGTERM, a closed terminal) while its own
// attempt is dialling hangs that attempt up; an attempt another dialler
// started is left alone.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "child_output.h"
#include "dialup/monotonic_clock.h"
#include "link_fixture.h"

namespace corvane::dialup::testing {
namespace {

// A program in the background, its stdout and stderr on a pipe.
class Background {
 public:
  explicit Background(const std::vector<std::string>& argv) {
    const corvane::testing::ChildWithOutput child = corvane::testing::StartWithOutput(argv);
    pid_ = child.pid;
    out_ = child.output;
  }
  ~Background() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) close(out_);
  }

  // Reads its output until `text` shows (true) or it ends or 10 s pass.
  bool WaitFor(const std::string& text) {
    std::int64_t deadline = MonotonicNs() + 10'000'000'000;
    while (output_.find(text) == std::string::npos) {
      int left = static_cast<int>((deadline - MonotonicNs()) / 1000000);
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, left) <= 0) return false;
      char buffer[512];
      ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void Signal(int sig) { kill(pid_, sig); }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
};

using DiallerInterrupt = LinkTest;

TEST_F(DiallerInterrupt, CorvaneDialUpHangsUpItsOwnAttemptOnEachSignal) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    testbed::PtyLine line;
    testbed::FakeModem silent(line.master(), "");
    std::string entry = std::string("Dialling ") + strsignal(sig);
    AddEntry(entry, line.slavePath(), "phone=5551234\n");
    Background dial({ProgramBeside("corvane-dial"), "up", entry});
    ASSERT_TRUE(dial.WaitFor(": dialling")) << dial.output();
    dial.Signal(sig);
    int status = dial.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(WaitUntilDown(entry)) << "the interrupted dial was left running";
    auto record = Record(entry);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->error, ERROR_USER_DISCONNECTION);
  }
}

// corvane-dial up joins an attempt that a launcher started; interrupting
// corvane-dial must not end the launcher's attempt.
// The signals waiting for process `pid` (its own and its thread group's), as
// a mask with bit N-1 for signal N; nullopt when it cannot be read.
std::optional<std::uint64_t> PendingSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::uint64_t pending = 0;
  int found = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      pending |= std::stoull(line.substr(7), nullptr, 16);
      ++found;
    }
  }
  if (found != 2) return std::nullopt;
  return pending;
}

// The other dialler's connection process is stopped while the interrupted
// dialler ends, so a signal sent to it would still be waiting when that
// dialler's exit is seen: the exit is the sentinel, no time is guessed.
TEST_F(DiallerInterrupt, AnAttemptAnotherDiallerStartedIsLeftAlone) {
  testbed::FakeModem silent(Line().master(), "");
  AddEntry("Device", Line().slavePath(), "phone=5551234\n");
  HRASCONN handle;
  Dial("Device", &handle);
  ASSERT_NE(handle, nullptr);
  Background dial({ProgramBeside("corvane-dial"), "up", "Device"});
  ASSERT_TRUE(dial.WaitFor("Device: dialling")) << dial.output();
  auto record = Record("Device");
  ASSERT_TRUE(record && record->pid > 0);
  ASSERT_EQ(kill(record->pid, SIGSTOP), 0);
  dial.Signal(SIGINT);
  dial.Wait();
  const auto pending = PendingSignals(record->pid);
  kill(record->pid, SIGCONT);
  ASSERT_TRUE(pending) << "cannot read the connection process's status";
  const std::uint64_t hangUps = (1u << (SIGTERM - 1)) | (1u << (SIGINT - 1)) | (1u << (SIGHUP - 1));
  EXPECT_EQ(*pending & hangUps, 0u) << "another dialler's attempt was hung up";
  EXPECT_EQ(Status(handle).dwError, 0u);
  RasHangUpA(handle);
  EXPECT_TRUE(WaitUntilDown("Device"));
}

// The launcher's way (RasDialA in the process): a SIGTERM while it polls
// hangs its attempt up before the process ends.
TEST_F(DiallerInterrupt, ALauncherEndedWhileDiallingHangsItsAttemptUp) {
  testbed::FakeModem silent(Line().master(), "");
  AddEntry("Device", Line().slavePath(), "phone=5551234\n");
  pid_t child = fork();
  if (child == 0) {
    HRASCONN handle;
    Dial("Device", &handle);
    WaitForState(handle, RASCS_ConnectDevice);
    raise(SIGTERM);
    _exit(0);  // not reached: the signal ends the process
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(WaitUntilDown("Device"));
  auto record = Record("Device");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->error, ERROR_USER_DISCONNECTION);
}

}  // namespace
}  // namespace corvane::dialup::testing
