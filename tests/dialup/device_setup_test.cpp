// corvane-setup against the demo device on a pseudo-terminal line: the
// device runs in a network namespace of the test at a line speed of its
// own; the setup runs in a mount and network namespace of its own with an
// overlay on /etc, so what it writes lands in the test's folder and the
// machine's /etc stays untouched.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_output.h"
#include "ci_policy.h"
#include "link_testbed.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using corvane::testing::TempDir;

constexpr const char* kDevice = "10.77.0.2";
constexpr const char* kPc = "10.77.0.1";

struct SetupRun {
  int status = -1;
  std::string output;
};

class DeviceSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string& why = corvane::dialup::testbed::UnavailableReason(); !why.empty()) {
      if (corvane::testing::SkippingForbidden()) FAIL() << why << " (CI=true: not skipping)";
      GTEST_SKIP() << why;
    }
    fs::create_directories(upper_);
    fs::create_directories(work_);
    chmod(upper_.c_str(), 0755);
  }

  void TearDown() override {
    if (device_.pid > 0) {
      kill(device_.pid, SIGTERM);
      waitpid(device_.pid, nullptr, 0);
      close(device_.output);
    }
  }

  // The demo device at `speed`; the PC side's line.
  std::string StartDevice(unsigned speed) {
    ns_ = std::make_unique<corvane::dialup::testbed::NetNamespace>("setup");
    device_ = corvane::testing::StartWithOutput({"ip", "netns", "exec", ns_->name(), DEMO_DEVICE, "--speed",
                                                 std::to_string(speed), kDevice, kPc});
    std::string said = corvane::testing::ReadFirstLine(device_.output, 10000);
    if (!said.starts_with("ready ")) return {};
    return said.substr(6, said.find('\n') - 6);
  }

  // corvane-setup with `args`, as root or as `uid`, in namespaces of its
  // own with the test's overlay on /etc.
  SetupRun Setup(const std::vector<std::string>& args, uid_t uid = 0) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      std::string overlay = "lowerdir=/etc,upperdir=" + upper_.string() + ",workdir=" + work_.string();
      if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("overlay", "/etc", "overlay", 0, overlay.c_str()) != 0) {
        perror("cannot put an overlay on /etc");
        _exit(126);
      }
      // Opened while still root: the build folder may lie where other users
      // cannot reach it (a clone in /root), and an ordinary user needs only
      // the right to run the file itself.
      const int program = open(CORVANE_SETUP, O_RDONLY | O_CLOEXEC);
      if (uid != 0 && (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0))
        _exit(126);
      std::vector<char*> argv = {const_cast<char*>(CORVANE_SETUP)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      const char* env[] = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C", nullptr};
      fexecve(program, argv.data(), const_cast<char**>(env));
      _exit(127);
    }
    close(out[1]);
    SetupRun run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (char buffer[512];;) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      pollfd p{out[0], POLLIN, 0};
      if (left <= 0 || poll(&p, 1, left) <= 0) {
        kill(pid, SIGKILL);
        run.output += "\n[killed: still running after 60 s]";
        break;
      }
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      run.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::string Written(const std::string& name) const { return scratch_.Read("upper/corvane/" + name); }
  bool Exists(const std::string& name) const { return scratch_.Exists("upper/corvane/" + name); }

  TempDir scratch_;
  fs::path upper_ = fs::path(scratch_.Path()) / "upper";
  fs::path work_ = fs::path(scratch_.Path()) / "work";
  std::unique_ptr<corvane::dialup::testbed::NetNamespace> ns_;
  corvane::testing::ChildWithOutput device_;
};

TEST_F(DeviceSetup, FindsTheDevicesSpeedAndWritesBothFilesOnceEditingThemOnTheSecondRun) {
  std::string line = StartDevice(38400);
  ASSERT_FALSE(line.empty()) << "the demo device did not start";
  SetupRun first = Setup({"--port", line, "--address", kDevice, "--yes"});
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("115200 bit/s: no answer"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("38400 bit/s: the device answered"), std::string::npos) << first.output;
  EXPECT_EQ(Written("phonebook.ini"), "; Dial-up entries; see corvane-phonebook(5).\n[Device]\ndevice=" + line +
                                          "\nspeed=38400\nlocal=" + kPc + "\nremote=" + kDevice + "\n");
  EXPECT_EQ(Written("current.cfg"), std::string("; Settings of dialgate; see dialgate(1).\n[init]\nconnName=Device\n"
                                                "DevIP=") + kDevice + "\nDevURL=http://" + kDevice + "/\n");
  for (const char* name : {"phonebook.ini", "current.cfg"}) {
    struct stat st {};
    ASSERT_EQ(stat((upper_ / "corvane" / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
    EXPECT_EQ(st.st_uid, 0u) << name;
    EXPECT_EQ(st.st_gid, 0u) << name;
  }

  // The administrator's own lines, another entry and a key the setup does
  // not know stay; the entry (named in another case) is edited, not added.
  scratch_.Write("upper/corvane/phonebook.ini",
                 "; ours\n[Other]\ndevice=/dev/ttyS1\nlocal=10.1.0.1\nremote=10.1.0.2\n\n[device]\ndevice=" + line +
                     "\nspeed=9600\ntimeout=20\nlocal=10.77.0.1\nremote=10.77.0.9\n");
  // Made readable by group dip alone, it stays so.
  const std::string book = (upper_ / "corvane" / "phonebook.ini").string();
  ASSERT_EQ(chown(book.c_str(), 0, getgrnam("dip")->gr_gid), 0);
  ASSERT_EQ(chmod(book.c_str(), 0640), 0);
  SetupRun second = Setup({"--port", line, "--address", kDevice, "--speed", "38400", "--yes"});
  ASSERT_EQ(second.status, 0) << second.output;
  struct stat kept {};
  ASSERT_EQ(stat(book.c_str(), &kept), 0);
  EXPECT_EQ(kept.st_mode & 07777, 0640u);
  EXPECT_EQ(kept.st_gid, getgrnam("dip")->gr_gid);
  EXPECT_EQ(Written("phonebook.ini"), "; ours\n[Other]\ndevice=/dev/ttyS1\nlocal=10.1.0.1\nremote=10.1.0.2\n\n[device]\n"
                                      "device=" + line + "\nspeed=38400\ntimeout=20\nlocal=10.77.0.1\nremote=10.77.0.2\n");
  EXPECT_EQ(Written("current.cfg").find("connName=Device"), Written("current.cfg").rfind("connName=Device"));
  // No temporary file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(upper_ / "corvane"), fs::directory_iterator()), 2);
}

TEST_F(DeviceSetup, SaysClearlyWhenNoSpeedGetsAnAnswerAndWritesNothing) {
  std::string line = StartDevice(300);  // a speed the search does not try
  ASSERT_FALSE(line.empty()) << "the demo device did not start";
  SetupRun run = Setup({"--port", line, "--address", kDevice, "--yes"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("no answer from 10.77.0.2 on " + line + " at any of 115200, 57600, 38400, 19200, 9600, "
                            "4800, 2400 bit/s; nothing was written"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("switched on"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists("phonebook.ini"));
  EXPECT_FALSE(Exists("current.cfg"));
}

TEST_F(DeviceSetup, RefusesWhatTheLinkWouldRefuseOrCannotBeAndWritesNothing) {
  std::string line = StartDevice(38400);
  ASSERT_FALSE(line.empty()) << "the demo device did not start";
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Case> cases = {
      // What follows names the ports this machine has, or that it has none.
      {{"--port", "/dev/ttyUSB97", "--address", kDevice, "--yes"}, "/dev/ttyUSB97 does not exist; "},
      {{"--port", line, "--address", "10.77.0", "--yes"}, "'10.77.0' is not a dotted IPv4 address"},
      {{"--port", line, "--address", "224.0.0.5", "--yes"}, "224.0.0.5 is a multicast address"},
      {{"--port", line, "--address", kDevice, "--local", kDevice, "--yes"}, "need different addresses"},
      {{"--port", line, "--address", kDevice, "--user", "no-such-user-here", "--yes"}, "no user is named 'no-such-user-here'"},
      {{"--port", line, "--address", kDevice, "--speed", "12345", "--yes"}, "--speed 12345"},
  };
  for (const Case& c : cases) {
    SetupRun run = Setup(c.args);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
  // A folder another group may write: the link would not trust the phonebook.
  fs::create_directories(upper_ / "corvane");
  ASSERT_EQ(chown((upper_ / "corvane").c_str(), 0, 100), 0);
  ASSERT_EQ(chmod((upper_ / "corvane").c_str(), 0775), 0);
  SetupRun run = Setup({"--port", line, "--address", kDevice, "--speed", "38400", "--yes"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("the connection program would refuse the entry: /etc/corvane is writable by its group"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(Exists("phonebook.ini"));
  EXPECT_FALSE(Exists("current.cfg"));
  EXPECT_TRUE(fs::is_empty(upper_ / "corvane"));
}

TEST_F(DeviceSetup, AnOrdinaryUserWithoutADesktopIsToldTheCommandToRunAsRoot) {
  SetupRun run = Setup({"--port", "/dev/ttyUSB0", "--address", kDevice, "--yes"}, 65534);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(std::string("Run as root:\n  ") + CORVANE_SETUP + " --port /dev/ttyUSB0 --address " +
                            kDevice + " --yes\n"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(upper_ / "corvane"));
}

}  // namespace
