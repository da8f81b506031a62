#include "process/program_starter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "process/program_lookup.h"

namespace corvane::platform::real {
namespace {

// What the started program needs, prepared before fork: between fork and
// exec only async-signal-safe calls are allowed, so nothing allocates there.
struct ExecPlan {
  std::string path;
  std::vector<char*> argv;
  int highestDescriptor;
  int watchMs;  // 0: not watched
};

// What the report pipe carries: the failed exec's errno from the program, or
// the early failure the middle process saw while it watched the program.
enum class ReportKind : int { ExecFailed = 1, FailedAtOnce = 2 };
struct Report {
  ReportKind kind;
  int value;
};

ExecPlan PlanFor(const std::string& path, const std::vector<std::string>& arguments, int watchMs) {
  ExecPlan plan{path, {}, 0, watchMs};
  for (const std::string& argument : arguments) plan.argv.push_back(const_cast<char*>(argument.c_str()));
  plan.argv.push_back(nullptr);
  struct rlimit limit;
  plan.highestDescriptor = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                                   limit.rlim_cur < 65536
                               ? static_cast<int>(limit.rlim_cur)
                               : 65536;
  return plan;
}

// One record: a pipe write this small is never split.
void WriteReport(int reportFd, ReportKind kind, int value) {
  const Report report{kind, value};
  while (::write(reportFd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

void ReportAndExit(int reportFd, int error) {
  WriteReport(reportFd, ReportKind::ExecFailed, error);
  ::_exit(127);
}

// Like a program Windows starts, this one inherits no open file but the
// standard streams. The report pipe is close-on-exec already.
void MarkDescriptorsCloseOnExec(const ExecPlan& plan) {
  if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int fd = 3; fd < plan.highestDescriptor; ++fd) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

// The caller's signal mask and an ignored SIGPIPE are its own business; the
// program starts with the defaults.
void ResetSignals() {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
}

[[noreturn]] void RunProgram(const ExecPlan& plan, int reportFd) {
  ResetSignals();
  MarkDescriptorsCloseOnExec(plan);
  ::execv(plan.path.c_str(), plan.argv.data());
  ReportAndExit(reportFd, errno);
  ::_exit(127);
}

// Waits up to the plan's time for the program to end; reports an end that
// is a failure. A program still running is left to run.
void WatchProgram(const ExecPlan& plan, pid_t program, int reportFd) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
  if (pidfd < 0) return;
  struct pollfd ended = {pidfd, POLLIN, 0};
  int ready;
  while ((ready = ::poll(&ended, 1, plan.watchMs)) < 0 && errno == EINTR) {
  }
  int status = 0;
  if (ready == 1 && ::waitpid(program, &status, WNOHANG) == program &&
      !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    WriteReport(reportFd, ReportKind::FailedAtOnce, status);
  }
  ::close(pidfd);
}

// The middle process forks the program, watches it if asked, and exits, so
// the program is re-parented and the caller never has to reap it.
[[noreturn]] void RunMiddle(const ExecPlan& plan, int reportFd) {
  pid_t program = ::fork();
  if (program == 0) RunProgram(plan, reportFd);
  if (program < 0) ReportAndExit(reportFd, errno);
  if (plan.watchMs > 0) WatchProgram(plan, program, reportFd);
  ::_exit(0);
}

void ReapMiddle(pid_t middle) {
  // ECHILD: SIGCHLD is ignored and the system reaped it already.
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::optional<Report> ReadOneReport(int reportFd) {
  Report report{};
  std::size_t got = 0;
  while (got < sizeof report) {
    ssize_t n = ::read(reportFd, reinterpret_cast<char*>(&report) + got, sizeof report - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == sizeof report) return report;
  return std::nullopt;
}

// End of file without a report means the exec succeeded (the pipe closed on
// exec) and, when watched, the program did not fail at once. A failed exec
// also ends its process, which the watch then sees: the exec's errno wins.
WatchedStart ReadReports(int reportFd, const std::string& path) {
  WatchedStart start;
  start.result = kStarted;
  bool execFailed = false;
  while (const std::optional<Report> report = ReadOneReport(reportFd)) {
    if (report->kind == ReportKind::ExecFailed) {
      execFailed = true;
      start.result = FailureForExecError(path, report->value);
      start.failedAtOnce = false;
    } else if (!execFailed) {
      start.failedAtOnce = true;
      start.waitStatus = report->value;
    }
  }
  return start;
}

WatchedStart Start(const std::vector<std::string>& arguments, int watchMs) {
  WatchedStart failed;
  if (arguments.empty()) {
    failed.result = kFileNotFound;
    return failed;
  }
  const ProgramLocation location = LocateProgram(arguments[0]);
  if (location.path.empty()) {
    failed.result = location.failure;
    return failed;
  }
  const ExecPlan plan = PlanFor(location.path, arguments, watchMs);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return failed;
  pid_t middle = ::fork();
  if (middle == 0) {
    ::close(report[0]);
    RunMiddle(plan, report[1]);
  }
  ::close(report[1]);
  if (middle < 0) {
    ::close(report[0]);
    return failed;
  }
  ReapMiddle(middle);
  const WatchedStart start = ReadReports(report[0], location.path);
  ::close(report[0]);
  return start;
}

}  // namespace

UINT StartProgram(const std::vector<std::string>& arguments) { return Start(arguments, 0).result; }

WatchedStart StartProgramWatched(const std::vector<std::string>& arguments) {
  return Start(arguments, kFailsAtOnceMs);
}

}  // namespace corvane::platform::real
