/*
 * Builds and removes network namespaces through the `ip` tool and runs commands or functions
 * inside them. Commands go through RunCommand, which starts the program with StartWithOutput,
 * reads its combined output to end of file and only then reaps it; Require turns a nonzero status
 * into an exception that carries that output. Start forks a child that joins the namespace with
 * setns on /run/netns/<name>, runs the body and writes the string it returns, or an error text,
 * into a pipe. Child::Wait reads that pipe to end of file before waitpid, so the text is complete
 * when the status is taken.
 */
#include "netns.h"

#include "child_output.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace corvane::netns {
namespace {

// Reads until end of file and retries reads interrupted by a signal; any other error ends the loop
// and returns what was read so far.
std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return text;
    }
  }
}

// Resumes after partial writes and EINTR; on another error or a zero-byte write it gives up
// quietly, so the reader sees a shorter text rather than hanging.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Retries waitpid on EINTR. `exited` is true only for a normal exit; the return is then the exit
// code, and -1 after a signal death or a waitpid failure.
int WaitFor(pid_t pid, bool& exited) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      exited = false;
      return -1;
    }
  }
  exited = WIFEXITED(status);
  return exited ? WEXITSTATUS(status) : -1;
}

std::string Describe(const std::vector<std::string>& argv) {
  std::string text;
  for (const auto& arg : argv) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// For example, tag "probe" in process 4711 on the third call gives "cv-probe-4711-3". The static
// atomic counter keeps names distinct across threads and repeated tags.
std::string UniqueName(const std::string& tag) {
  static std::atomic<int> counter{0};
  return "cv-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

void Require(const CommandResult& result, const std::vector<std::string>& argv) {
  if (!result.ok()) {
    throw std::runtime_error("`" + Describe(argv) + "` failed: " + result.output);
  }
}

// Runs only in the forked child and never returns. Exit 3 means setns failed, 2 means the body
// threw, and 0 means it returned; in each case the pipe gets the text. _exit skips destructors
// copied from the parent.
[[noreturn]] void RunChild(const std::string& name, const std::function<std::string()>& body,
                           int resultFd) {
  const std::string path = "/run/netns/" + name;
  const int nsFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (nsFd < 0 || setns(nsFd, CLONE_NEWNET) != 0) {
    WriteAll(resultFd, "cannot enter " + path + ": " + std::strerror(errno));
    _exit(3);
  }
  close(nsFd);
  try {
    WriteAll(resultFd, body());
  } catch (const std::exception& e) {
    WriteAll(resultFd, std::string("threw: ") + e.what());
    _exit(2);
  }
  _exit(0);
}

}  // namespace

// If the program could not start, the default result is returned: status -1 and empty output.
// Output is drained before waiting, so a child that fills the pipe cannot block against our
// waitpid.
CommandResult RunCommand(const std::vector<std::string>& argv) {
  const testing::ChildWithOutput child = testing::StartWithOutput(argv);
  if (child.pid < 0) return {};
  CommandResult result;
  result.output = ReadAll(child.output);
  close(child.output);
  bool exited = false;
  result.status = WaitFor(child.pid, exited);
  return result;
}

const std::string& UnavailableReason() {
  // Static local initialization runs the lambda once per process. The root check comes first, then
  // a throwaway namespace whose destructor removes it at once.
  static const std::string reason = [] {
    if (geteuid() != 0) return std::string("network namespaces need root (running as uid ") +
                               std::to_string(geteuid()) + ")";
    try {
      Namespace probe("probe");
      return std::string();
    } catch (const std::exception& e) {
      return std::string("cannot make a network namespace: ") + e.what();
    }
  }();
  return reason;
}

Child::Child(pid_t pid, int resultPipe) : pid_(pid), resultPipe_(resultPipe) {}

Child::Child(Child&& other) noexcept : pid_(other.pid_), resultPipe_(other.resultPipe_) {
  // The moved-from Child holds -1 in both fields, so its destructor does nothing.
  other.pid_ = -1;
  other.resultPipe_ = -1;
}

Child::~Child() {
  if (pid_ > 0) Stop();
}

ChildResult Child::Wait() {
  ChildResult result;
  // An already waited or moved-from Child returns the default result: not exited, status -1 and
  // empty text.
  if (pid_ <= 0) return result;
  // The child's write end closes when it exits, or when it execs because of O_CLOEXEC, so this
  // read ends before the reaping below.
  result.text = ReadAll(resultPipe_);
  close(resultPipe_);
  result.status = WaitFor(pid_, result.exited);
  pid_ = -1;
  resultPipe_ = -1;
  return result;
}

ChildResult Child::Stop() {
  if (pid_ > 0) kill(pid_, SIGTERM);
  return Wait();
}

Namespace::Namespace(const std::string& tag) : name_(UniqueName(tag)) {
  Require(RunCommand({"ip", "netns", "add", name_}), {"ip", "netns", "add", name_});
  // A constructor that throws runs no destructor, so the namespace just added is deleted here
  // before rethrowing.
  try {
    Exec({"ip", "link", "set", "lo", "up"});
  } catch (...) {
    RunCommand({"ip", "netns", "del", name_});
    throw;
  }
}

Namespace::~Namespace() { RunCommand({"ip", "netns", "del", name_}); }

CommandResult Namespace::TryExec(const std::vector<std::string>& argv) const {
  std::vector<std::string> full = {"ip", "netns", "exec", name_};
  full.insert(full.end(), argv.begin(), argv.end());
  return RunCommand(full);
}

void Namespace::Exec(const std::vector<std::string>& argv) const {
  Require(TryExec(argv), argv);
}

void Namespace::Sysctl(const std::string& key, const std::string& value) const {
  Exec({"sysctl", "-q", "-w", key + "=" + value});
}

ChildResult Namespace::Run(const std::function<std::string()>& body) const {
  return Start(body).Wait();
}

Child Namespace::Start(const std::function<std::string()>& body) const {
  int result[2];
  // O_CLOEXEC on both ends keeps a program that the body execs from holding the write end open.
  if (pipe2(result, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) {
    close(result[0]);
    close(result[1]);
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    close(result[0]);
    RunChild(name_, body, result[1]);
  }
  // The parent drops its copy of the write end; without this, ReadAll in Wait would never see end
  // of file.
  close(result[1]);
  return Child(pid, result[0]);
}

Child Namespace::StartCommand(const std::vector<std::string>& argv) const {
  // execvp searches PATH. On success the pipe closes at exec, so Wait gets empty text and the
  // program's own status. On failure the throw becomes exit 2 with "threw: cannot run …".
  return Start([argv]() -> std::string {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(errno));
  });
}

void Connect(const Namespace& a, const std::string& ifA, const std::string& cidrA,
             const Namespace& b, const std::string& ifB, const std::string& cidrB) {
  // Both ends are made from `a`, and the `netns` argument moves ifB straight into `b` by name;
  // addresses are set before the links come up.
  const std::vector<std::string> create = {"ip", "-n", a.name(), "link", "add", ifA, "type",
                                           "veth", "peer", "name", ifB, "netns", b.name()};
  Require(RunCommand(create), create);
  a.Exec({"ip", "addr", "add", cidrA, "dev", ifA});
  b.Exec({"ip", "addr", "add", cidrB, "dev", ifB});
  a.Exec({"ip", "link", "set", ifA, "up"});
  b.Exec({"ip", "link", "set", ifB, "up"});
}

}  // namespace corvane::netns
