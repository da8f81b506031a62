// WinExec starting real programs.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_text.h"
#include "file_wait.h"
#include "temp_dir.h"
#include "win32/windows.h"

namespace {

using corvane::basics_test::ReadFile;
using corvane::testing::TempDir;
using corvane::basics_test::WriteFile;

// What child_report wrote down about itself.
struct ChildReport {
  // Keyed by the names the child wrote, such as "pid", "ppid", "pgid" and "sid".
  std::map<std::string, long> ids;
  std::vector<std::string> arguments;
};

// Waits for the report file, or returns nullopt if it never appears. The text must open with five
// name=value lines, such as "pid=123\n" giving ids["pid"] = 123. The rest of the text is
// arguments, each ending in a NUL.
std::optional<ChildReport> WaitForReport(const std::string& path) {
  const std::optional<std::string> written = corvane::testing::WaitForFile(path);
  if (!written) return std::nullopt;
  const std::string& text = *written;
  ChildReport report;
  std::size_t pos = 0;
  for (int i = 0; i < 5; ++i) {
    std::size_t eq = text.find('=', pos), nl = text.find('\n', pos);
    // std::stol throws if a value is not a number, which fails the test.
    report.ids[text.substr(pos, eq - pos)] = std::stol(text.substr(eq + 1, nl - eq - 1));
    pos = nl + 1;
  }
  // "a\0b\0" yields {"a", "b"}.
  while (pos < text.size()) {
    std::size_t nul = text.find('\0', pos);
    report.arguments.push_back(text.substr(pos, nul - pos));
    pos = nul + 1;
  }
  return report;
}

// Kills a started child at the end of a test, whoever its parent is now.
struct KillAtEnd {
  ~KillAtEnd() {
    // The pid > 0 guard is needed because kill with pid 0 would signal this process's whole group.
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
  long pid = 0;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

TEST(WinExec, ArgumentsArriveAsSplitWithNoShellInBetween) {
  TempDir scratch;
  const std::string report = scratch.File("report");
  // The URL is full of shell syntax. If a shell ever parsed the line, ";touch${IFS}...pwned" would
  // create the file that the last check requires to be absent.
  const std::string url = "http://10.0.0.2/a?b=1&c=$HOME;touch${IFS}" + (scratch.File("pwned")) +
                          "|`id`'x'<y>z*";
  const std::string line = Quoted(CHILD_REPORT_PROGRAM) + " " + Quoted(report) + " 0 " +
                           R"(plain "two words" a\\\"b a"b"" c )" + url;
  // WinExec reports success with a value above 31.
  ASSERT_GT(WinExec(line.c_str(), SW_SHOW), 31u);
  auto child = WaitForReport(report);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->arguments,
            (std::vector<std::string>{"plain", "two words", R"(a\"b)", R"(ab")", "c", url}));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("pwned")));
}

TEST(WinExec, ProgramOutlivesTheCallInTheCallersSessionAndLeavesNoZombie) {
  TempDir scratch;
  const std::string report = scratch.File("report");
  const std::string line = Quoted(CHILD_REPORT_PROGRAM) + " " + Quoted(report) + " 30";
  ASSERT_EQ(WinExec(line.c_str(), SW_SHOW), 33u);
  auto child = WaitForReport(report);
  ASSERT_TRUE(child);
  // Kills the child even if a later EXPECT fails.
  KillAtEnd cleanup{child->ids["pid"]};

  // Signal 0 only checks that the process exists.
  EXPECT_EQ(::kill(static_cast<pid_t>(child->ids["pid"]), 0), 0) << "the program is gone";
  EXPECT_NE(child->ids["ppid"], static_cast<long>(::getpid())) << "the program was not re-parented";
  EXPECT_EQ(child->ids["pgid"], static_cast<long>(::getpgrp()));
  EXPECT_EQ(child->ids["sid"], static_cast<long>(::getsid(0)));
  // Neither the middle process nor the program is left for this process to reap.
  errno = 0;
  // waitpid(-1, ..., WNOHANG) fails with ECHILD only when this process has no children at all,
  // reaped or not.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(WinExec, BareNamesAreLookedUpOnPath) {
  TempDir scratch;
  const std::string bin = scratch.File("bin");
  std::filesystem::create_directory(bin);
  std::filesystem::create_symlink(CHILD_REPORT_PROGRAM, bin + "/reporter");
  WriteFile(scratch.File("earlier/reporter"), "");  // not executable: skipped for the later one
  std::filesystem::create_directory(scratch.File("earlier"));
  WriteFile(scratch.File("earlier/reporter"), "not a program");

  // PATH is restored before any assertion, so a failed ASSERT cannot leave the changed value for
  // later tests.
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", ((scratch.File("earlier")) + ":" + bin + ":/usr/bin:/bin").c_str(), 1);
  const std::string report = scratch.File("report");
  // earlier/reporter is found first but is not executable, so the lookup must go on to
  // bin/reporter, a symlink to the child program.
  const UINT started = WinExec(("reporter " + Quoted(report) + " 0 x").c_str(), SW_SHOW);
  const UINT missing = WinExec("no-such-program-anywhere", SW_SHOW);
  ::setenv("PATH", savedPath.c_str(), 1);

  EXPECT_EQ(started, 33u);
  auto child = WaitForReport(report);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->arguments, std::vector<std::string>{"x"});
  // 2 is WinExec's "file not found".
  EXPECT_EQ(missing, 2u);
}

TEST(WinExec, FailuresSayWhyTheProgramDidNotStart) {
  TempDir scratch;
  std::filesystem::create_directories(scratch.File("install/disk1"));
  WriteFile(scratch.File("install/disk1/readme.txt"), "text");
  WriteFile(scratch.File("install/disk1/noexec.sh"), "#!/bin/sh\n");
  WriteFile(scratch.File("install/disk1/noshebang"), "echo hi\n");
  ::chmod((scratch.File("install/disk1/noshebang")).c_str(), 0755);
  WriteFile(scratch.File("install/disk1/badinterp"), "#!/nonexistent/interpreter\n");
  ::chmod((scratch.File("install/disk1/badinterp")).c_str(), 0755);
  const std::string base = scratch.Path();

  // Rows expecting 2 mean the file is missing from an existing directory, 3 means a directory on
  // the way is missing or is a file, and 11 means something exists but cannot be run.
  const struct {
    std::string line;
    UINT expected;
  } cases[] = {
      {base + "\\install\\disk1\\Setup.exe", 2},  // the directory is there, the file is not
      {base + "\\install\\disk2\\Setup.exe", 3},  // a directory on the way is missing
      {base + "/install/disk1/readme.txt/Setup.exe", 3},
      {base + "/install/disk1/readme.txt", 11},   // not executable
      {base + "/install/disk1/noexec.sh", 11},
      {base + "/install/disk1", 11},              // a directory
      {base + "/install/disk1/noshebang", 11},    // executable bit, but no format exec knows
      {base + "/install/disk1/badinterp", 11},    // its interpreter is missing
      {"", 2},
      {"   ", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOW), c.expected) << c.line;
  }
  errno = 0;
  // A failed start must leave no child for this process to reap.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a failed start left a child behind";
}

TEST(WinExec, RelativeProgramIsResolvedAgainstTheCurrentDirectory) {
  TempDir scratch;
  std::filesystem::create_directories(scratch.File("install/disk1"));
  std::filesystem::copy_file(CHILD_REPORT_PROGRAM, scratch.File("install/disk1/Setup.exe"));
  const std::filesystem::path saved = std::filesystem::current_path();
  // The current directory belongs to the whole process, so it is restored right after the call.
  // The relative "report" argument then lands in scratch.
  std::filesystem::current_path(scratch.Path());
  const UINT result = WinExec(".\\install\\disk1\\Setup.exe report 0", SW_SHOW);
  std::filesystem::current_path(saved);
  EXPECT_EQ(result, 33u);
  EXPECT_TRUE(WaitForReport(scratch.File("report")));
}

TEST(WinExec, ProgramInheritsNoOpenFilesButTheStandardStreams) {
  TempDir scratch;
  const std::string leaked = scratch.File("leaked");
  WriteFile(leaked, "");
  const int fd = ::open(leaked.c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
  // Descriptors 0 to 2 are the standard streams, so a new descriptor must be 3 or above.
  ASSERT_GE(fd, 3);
  const std::string listing = scratch.File("fds");
  // $$ is the shell's own pid, that is, the started program. The listing goes to a .tmp file and
  // is then moved into place, so WaitForFile never reads it half written.
  const std::string line = "/bin/sh -c \"ls /proc/$$/fd > '" + listing + ".tmp'; mv '" + listing +
                           ".tmp' '" + listing + "'\"";
  const UINT result = WinExec(line.c_str(), SW_SHOW);
  ::close(fd);
  ASSERT_EQ(result, 33u);
  const std::string fds = corvane::testing::WaitForFile(listing).value_or("");
  // ls prints one descriptor number per line.
  EXPECT_EQ(fds.find(std::to_string(fd) + "\n"), std::string::npos) << fds;
}

}  // namespace
