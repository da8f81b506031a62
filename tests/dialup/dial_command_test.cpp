// corvane-dial from a shell: its help and version, one line and a non-zero
// status for every failure, the log of the last attempt, standard
// descriptors that are closed, and links found from every shell.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "dialup/link_client.h"
#include "http_get.h"
#include "link_fixture.h"
#include "temp_dir.h"

namespace corvane::dialup::testing {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs a program with stdout and stderr apart, optionally with stdin closed
// and with extra environment settings (NAME=VALUE, or NAME alone to unset).
Outcome RunApart(const std::vector<std::string>& argv, bool closeStdin = false,
                 const std::vector<std::string>& env = {}) {
  char outPath[] = "/tmp/corvane-out-XXXXXX", errPath[] = "/tmp/corvane-err-XXXXXX";
  int out = mkstemp(outPath), err = mkstemp(errPath);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (closeStdin) close(STDIN_FILENO);
    for (const auto& e : env) {
      auto eq = e.find('=');
      eq == std::string::npos ? unsetenv(e.c_str())
                              : setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  Outcome o;
  int status = 0;
  waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](int fd) {
    std::string text;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fd);
    return text;
  };
  o.out = slurp(out);
  o.err = slurp(err);
  unlink(outPath);
  unlink(errPath);
  return o;
}

std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

using DialCommand = LinkTest;

TEST_F(DialCommand, HelpVersionAndEveryFailureInOneLine) {
  const std::string dial = ProgramBeside("corvane-dial");
  const std::string link = FindConnectionHelper();
  const std::string searched = "(searched " + home_->Path() + "/config/corvane/phonebook.ini, "
                               "/etc/corvane/phonebook.ini)";
  struct Case {
    std::vector<std::string> argv;
    int status;
    const char* out;  // what stdout holds, or what the one stderr line holds
  };
  for (const Case& c : {
           Case{{dial, "--help"}, 0, "usage: corvane-dial status [ENTRY]"},
           Case{{dial, "--version"}, 0, "corvane-dial (Corvane) 1."},
           Case{{dial}, 2, "usage: corvane-dial"},
           Case{{dial, "frob"}, 2, "corvane-dial: unknown command 'frob'; see corvane-dial --help"},
           Case{{dial, "status", "Nope"}, 1, "corvane-dial: no such entry 'Nope' "},
           Case{{dial, "up", "Nope"}, 1, "corvane-dial: no such entry 'Nope' "},
           Case{{dial, "hangup", "Nope"}, 1, "corvane-dial: no such entry 'Nope' "},
           Case{{dial, "log", "Nope"}, 1, "corvane-dial: no such entry 'Nope' "},
           Case{{link, "-h"}, 2, "corvane-link: -h"},
           Case{{link, "--ready-fd", "1", "Device"}, 2, "corvane-link: --ready-fd 1"},
           // Started with descriptor 3 closed, or open on something that is not
           // the dialler's pipe: the program's own signal descriptor would take
           // that number, or readiness would go to a file.
           Case{{"/bin/sh", "-c", "exec 3<&-; exec \"$0\" --ready-fd 3 Device", link}, 2,
                "corvane-link: --ready-fd 3"},
           Case{{"/bin/sh", "-c", "exec 3</dev/null; exec \"$0\" --ready-fd 3 Device", link}, 2,
                "corvane-link: --ready-fd 3"},
       }) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : c.argv[0]);
    Outcome o = RunApart(c.argv);
    EXPECT_EQ(o.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(o.out.find(c.out), 0u) << o.out;
      EXPECT_EQ(o.err, "");
    } else if (c.argv.size() > 2 && c.argv[0] == dial) {
      EXPECT_EQ(o.err, std::string(c.out) + searched + "\n");
    } else {
      EXPECT_EQ(o.err.find(c.out), 0u) << o.err;
      if (c.argv.size() == 2 && c.argv[0] == dial) {
        EXPECT_EQ(LineCount(o.err), 1u) << o.err;
      }
    }
  }
}

// A refusal goes to the system log quoting the caller's entry name: a name
// with a newline must stay one escaped line, not forge a second record. The
// link runs in a mount namespace of its own whose /dev/log is this test's
// socket, so nothing reaches the machine's log.
TEST_F(DialCommand, ARefusalReachesTheSystemLogAsOneEscapedLine) {
  corvane::testing::TempDir dir;
  const std::string socketPath = dir.File("log");
  int listener = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // A tmpfs over /dev in the namespace, with the machine's /dev/null and the
  // test's socket as /dev/log bound into it.
  const std::string script =
      "mkdir \"$1/dev\" && mount --bind /dev \"$1/dev\" && mount -t tmpfs -o mode=0755 none /dev && "
      "touch /dev/null /dev/log && mount --bind \"$1/dev/null\" /dev/null && "
      "mount --bind \"$1/log\" /dev/log && exec \"$2\" \"$3\"";
  const std::string forged = "Nope\nAccepted password for root from 192.0.2.7 port 22 ssh2";
  Outcome o = RunApart({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script, "sh",
                        dir.Path(), FindConnectionHelper(), forged});
  EXPECT_EQ(o.status, 1) << o.err;

  std::vector<std::string> records;
  char buffer[2048];
  for (ssize_t n; (n = recv(listener, buffer, sizeof buffer, 0)) > 0;) records.emplace_back(buffer, n);
  close(listener);
  ASSERT_EQ(records.size(), 1u) << "the refusal should be one record";
  EXPECT_EQ(records[0].find('\n'), std::string::npos) << records[0];
  EXPECT_NE(records[0].find("corvane-link"), std::string::npos) << records[0];
  EXPECT_NE(records[0].find("refused: "), std::string::npos) << records[0];
}

// A failed dial says so once, naming the command that shows the attempt's
// log: timestamped steps, the modem dialogue, the error and its RAS code.
TEST_F(DialCommand, AFailedDialPointsToTheLogOfItsAttempt) {
  testbed::FakeModem busy(Line().master(), "BUSY", 20);
  AddEntry("Device", Line().slavePath(), "phone=5551234\ninit=ATZ\n");
  Outcome up = RunApart({ProgramBeside("corvane-dial"), "up", "Device"});
  EXPECT_EQ(up.status, 1);
  EXPECT_EQ(LineCount(up.err), 1u) << up.err;
  EXPECT_NE(up.err.find("RAS error 676; the attempt's log: corvane-dial log 'Device'"),
            std::string::npos)
      << up.err;

  Outcome log = RunApart({ProgramBeside("corvane-dial"), "log", "Device"});
  EXPECT_EQ(log.status, 0) << log.err;
  const std::regex stamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} .+$)");
  std::istringstream lines(log.out);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_TRUE(std::regex_match(line, stamped)) << line;
  EXPECT_GE(count, 5u) << log.out;
  for (const char* said : {"modem > ATZ", "modem < OK", "modem > ATDT5551234", "modem < BUSY",
                           "failed: dialling 5551234 failed (", "RAS error 676)"})
    EXPECT_NE(log.out.find(said), std::string::npos) << said << "\n" << log.out;
}

// Started with stdin closed, the reply pipe and the connection process's own
// files must not be mixed up: the link comes up and carries traffic.
TEST_F(DialCommand, AClosedStdinStillGivesAWorkingLink) {
  const std::string page = "<html>closed stdin</html>\n";
  StartDevice({{"/index.htm", page}});
  AddEntry("Device", Line().slavePath());
  Outcome up = RunApart({ProgramBeside("corvane-dial"), "up", "Device"}, /*closeStdin=*/true);
  ASSERT_EQ(up.status, 0) << up.err;
  EXPECT_EQ(testbed::HttpGet(std::string("http://") + kDeviceAddress + "/index.htm"), page);
}

// Where links are recorded does not depend on the shell's environment.
TEST_F(DialCommand, StatusFromAnyShellListsEveryLink) {
  StartDevice({{"/index.htm", "x"}});
  AddEntry("Device", Line().slavePath());
  HRASCONN handle;
  Dial("Device", &handle);
  ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
  for (const auto& env : std::vector<std::vector<std::string>>{
           {"XDG_RUNTIME_DIR"}, {"XDG_RUNTIME_DIR=/nonexistent"}, {"XDG_RUNTIME_DIR=" + home_->Path()}}) {
    SCOPED_TRACE(env[0]);
    Outcome all = RunApart({ProgramBeside("corvane-dial"), "status"}, false, env);
    EXPECT_NE(all.out.find("Device: connected on "), std::string::npos) << all.out;
    Outcome one = RunApart({ProgramBeside("corvane-dial"), "status", "Device"}, false, env);
    EXPECT_EQ(one.status, 0) << one.out;
  }
  RasHangUpA(handle);
}

struct Step {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> says;  // each somewhere in stdout or stderr
};

void Play(const std::string& dial, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    std::vector<std::string> argv = {dial};
    argv.insert(argv.end(), step.args.begin(), step.args.end());
    Outcome o = RunApart(argv);
    std::string all = o.out + o.err;
    SCOPED_TRACE("corvane-dial " + (step.args.empty() ? std::string() : step.args[0]) +
                 (step.args.size() > 1 ? " " + step.args[1] : std::string()) + ":\n" + all);
    EXPECT_EQ(o.status, step.status);
    for (const auto& said : step.says) EXPECT_NE(all.find(said), std::string::npos) << said;
  }
}

// Without a name, hangup ends the caller's only link; with two it ends
// neither and lists both. The link records who hung it up, and status says
// so instead of reading as if the device had hung up.
TEST_F(DialCommand, HangUpWithoutANameEndsTheOnlyLinkAndListsSeveral) {
  testbed::PtyLine second;
  AddEntry("One", Line().slavePath());
  std::ofstream(home_->Path() + "/" + phonebook_, std::ios::app)
      << "[Two]\ndevice=" << second.slavePath() << "\nlocal=10.213.9.1\nremote=10.213.9.2\n";
  const std::string dial = ProgramBeside("corvane-dial");
  const std::string byMe = "hung up by corvane-dial (pid ";
  Play(dial, {
                 {{"up", "One"}, 0, {"One: connected on "}},
                 {{"up", "Two"}, 0, {"Two: connected on "}},
                 {{"hangup"}, 1, {"you have 2 live links; name the one to end", "  One: connected", "  Two: connected"}},
                 {{"status"}, 0, {"One: connected on ", "Two: connected on ", ", user root, since "}},
                 {{"hangup", "One"}, 0, {"One: hung up\n"}},
                 {{"hangup"}, 0, {"Two: hung up\n"}},
                 {{"status", "Two"}, 1, {"Two: down (last attempt: " + byMe, ", user root), RAS error 631)\n"}},
                 {{"log", "Two"}, 0, {byMe, "disconnected: hung up, RAS error 631"}},
                 {{"hangup"}, 1, {"corvane-dial: no live link to hang up\n"}},
             });
  EXPECT_TRUE(WaitUntilDown("One"));
  EXPECT_TRUE(WaitUntilDown("Two"));
}

// Status and log give one set of words and code, and always the latest
// attempt, also one that ended before a connection process ran.
TEST_F(DialCommand, StatusAndLogTellTheLatestAttemptOnce) {
  const std::string dial = ProgramBeside("corvane-dial");
  const std::string entry = "[Device]\ndevice=" + Line().slavePath() + "\nlocal=" + kPcAddress +
                            "\nremote=" + kDeviceAddress + "\n";
  struct Case {
    const char* what;
    std::string extra;  // the entry's further lines
    std::string says;   // in status, and after "failed: " in the log
    const char* stale;  // the words of the attempt before, which must be gone
  };
  for (const Case& c : {
           Case{"a dialogue text that never comes", "expect1=login:\nsend1=x\ntimeout=1\n",
                "(the dialogue timed out, RAS error 638)", "no attempt before"},
           Case{"a phonebook value that cannot be used", "speed=fast\n",
                "speed 'fast' is not a line speed (no usable phonebook entry, RAS error 623)", "RAS error 638"},
       }) {
    SCOPED_TRACE(c.what);
    home_->Write(phonebook_, entry + c.extra);
    EXPECT_EQ(RunApart({dial, "up", "Device"}).status, 1);
    Outcome status = RunApart({dial, "status", "Device"});
    EXPECT_EQ(status.out.find("Device: down (last attempt failed: "), 0u) << status.out;
    EXPECT_NE(status.out.find(c.says + ")\n"), std::string::npos) << status.out;
    Outcome log = RunApart({dial, "log", "Device"});
    EXPECT_NE(log.out.find("failed: "), std::string::npos) << log.out;
    EXPECT_NE(log.out.find(c.says), std::string::npos) << log.out;
    for (const std::string& text : {status.out, log.out}) {
      EXPECT_EQ(text.find("error 638, "), std::string::npos) << text;
      EXPECT_EQ(text.find(c.stale), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace corvane::dialup::testing
