#include "icmp/echo_helper_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "icmp/echo_helper_protocol.h"

namespace corvane::platform::icmp {
namespace {

using Clock = std::chrono::steady_clock;

// Time the helper may take beyond the request's own time-out: its start
// (exec, loading, opening the socket) and its report.
constexpr std::chrono::milliseconds kStartMargin{2000};
// A reply's data as hex and the rest of the line fit well within this.
constexpr std::size_t kLongestReport = 2 * 0xFFFF + 256;

struct Pipe {
  int read = -1, write = -1;
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup(int output) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The helper starts with no signal blocked or ignored, whatever ours are.
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

// Reads until end of file, `kLongestReport` bytes, or the deadline; false
// when the deadline passed first.
bool ReadReport(int fd, Clock::time_point deadline, std::string& report) {
  char chunk[4096];
  for (;;) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(remaining));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    report.append(chunk, static_cast<std::size_t>(n));
    if (report.size() > kLongestReport) return true;
  }
}

// The helper's exit status, or -1 when it was killed by a signal or another
// part of the program reaped it first.
int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Describe(int status) {
  switch (status) {
    case kHelperRefusedRequest:
      return "refused the request";
    case kHelperKeptPrivilege:
      return "could not give up its privilege";
    case -1:
      return "ended by a signal";
    default:
      return "ended with status " + std::to_string(status) + " and no report";
  }
}

}  // namespace

HelperRun RunEchoHelper(const std::string& helper, const EchoRequest& request) {
  HelperRun run;
  Pipe output;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    run.failure = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  output.read = ends[0];
  output.write = ends[1];

  std::vector<std::string> words = HelperArguments(request);
  words.insert(words.begin(), helper);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  char* environment[] = {nullptr};

  const SpawnSetup setup(output.write);
  pid_t pid = 0;
  const Clock::time_point started = Clock::now();
  const int spawnError =
      posix_spawn(&pid, helper.c_str(), &setup.actions, &setup.attributes, argv.data(), environment);
  if (spawnError != 0) {
    run.failure = std::string("cannot start it: ") + std::strerror(spawnError);
    return run;
  }
  close(output.write);
  output.write = -1;

  std::string report;
  if (!ReadReport(output.read, started + request.timeout + kStartMargin, report)) {
    kill(pid, SIGKILL);
    Reap(pid);
    run.failure = "gave no answer within its time-out; stopped";
    return run;
  }
  const int status = Reap(pid);
  if (status == kHelperWithoutSocket) {
    run.withoutSocket = true;
    run.failure = "could not open its raw socket";
    return run;
  }
  run.outcome = ParseOutcomeLine(report);
  if (!run.outcome) run.failure = status == 0 ? "gave an unreadable report" : Describe(status);
  return run;
}

}  // namespace corvane::platform::icmp
