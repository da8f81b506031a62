#include "dialup/link_client.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "dialup/interrupt_hangup.h"
#include "dialup/phonebook.h"
#include "install_layout/install_layout.h"
#include "win32/ras.h"


namespace corvane::dialup {

struct LinkClient::Attachment {
  std::string entry;
  std::string dir;
  std::uint64_t attempt = 0;  // 0: the attempt failed before a process ran
  DWORD localError = 0;
  pid_t ownPid = 0;  // the connection process of an attempt this client started
  int watch = -1;  // inotify on the runtime directory
  bool reported = false;
  LinkStatus last;
};

namespace {

void CloseWatch(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int WatchDirectory(const std::string& dir) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd >= 0 && inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE) < 0)
    CloseWatch(fd);
  return fd;
}

void Drain(int fd) {
  alignas(inotify_event) char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

bool IsLive(const std::string& dir, const LinkRecord& r) {
  return !IsFinished(r) && ConnectionProcessAlive(dir, r.entry);
}

// Starts the connection process detached: a new session, stdin and stdout on
// /dev/null, stderr kept for its one line of complaint (unless quiet), the
// ready pipe on descriptor 3, and a double fork so that it is nobody's
// zombie. Returns the read end of its ready pipe.
int SpawnConnection(const std::string& helper, const DialRequest& request) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> args = {helper, "--ready-fd", "3"};
  if (!request.phonebook.empty()) args.insert(args.end(), {"--phonebook", request.phonebook});
  if (!request.number.empty()) args.insert(args.end(), {"--number", request.number});
  // An entry name may itself start with "--".
  args.insert(args.end(), {"--", request.entry});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  if (child == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    // The pipe may have been given a number from 0 to 3 itself (when this
    // process started with a standard descriptor closed): move it clear of
    // them first. dup2 onto 3 then also drops the close-on-exec flag, which
    // a descriptor that was already 3 would have kept.
    int ready = fcntl(pipeFds[1], F_DUPFD, 10);
    int null = open("/dev/null", O_RDWR);
    if (ready < 0 || null < 0) _exit(127);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (request.quiet || fcntl(STDERR_FILENO, F_GETFD) == -1) dup2(null, STDERR_FILENO);
    dup2(ready, 3);
    close_range(4, ~0U, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return pipeFds[0];
}

// The connection process's first word: "ok ATTEMPT", "busy", "entry-busy"
// or "error CODE". Empty when it died or said nothing in time.
std::string ReadReply(int fd, int timeoutMs) {
  std::string reply;
  std::int64_t deadline = MonotonicNs() + std::int64_t{timeoutMs} * 1000000;
  while (reply.find('\n') == std::string::npos) {
    int left = static_cast<int>((deadline - MonotonicNs()) / 1000000);
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char buffer[64];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  auto end = reply.find('\n');
  return end == std::string::npos ? std::string() : reply.substr(0, end);
}

}  // namespace

LinkClient::~LinkClient() {
  for (auto& [handle, a] : handles_) {
    CloseWatch(a->watch);
    delete a;
  }
}

LinkHandle LinkClient::Add(Attachment a) {
  std::lock_guard lock(mutex_);
  LinkHandle handle = next_++;
  if (next_ == 0) next_ = 1;
  handles_[handle] = new Attachment(std::move(a));
  return handle;
}

DWORD LinkClient::Dial(const DialRequest& request, LinkHandle* handle, std::string* problem) {
  *handle = 0;
  auto failed = [&](DWORD error, const std::string& entry, const std::string& why) {
    if (problem) *problem = why;
    Attachment a;
    a.entry = entry;
    a.localError = error;
    *handle = Add(std::move(a));
    return error;
  };
  auto books = request.phonebook.empty() ? DefaultPhonebooks()
                                         : std::vector<std::string>{request.phonebook};
  Lookup found = FindEntry(request.entry, books);
  if (!found.entry) return failed(found.error, request.entry, found.problem);
  const std::string& name = found.entry->name;
  auto attach = [&](const std::string& dir, std::uint64_t attempt, pid_t ownPid) {
    Attachment a;
    a.entry = name;
    a.dir = dir;
    a.attempt = attempt;
    a.ownPid = ownPid;
    a.watch = WatchDirectory(dir);
    ArmInterruptHangUp(ownPid);
    *handle = Add(std::move(a));
    return DWORD{0};
  };
  // A live link of this entry, wherever this user's shell recorded it.
  for (const std::string& dir : RecordDirectories()) {
    if (auto r = ReadRecord(dir, name); r && IsLive(dir, *r)) return attach(dir, r->attempt, 0);
  }
  std::string why;
  std::string dir = RuntimeDirectory(&why);
  if (dir.empty()) return failed(ERROR_PORT_NOT_AVAILABLE, name, why);

  std::string helper = FindConnectionHelper();
  if (access(helper.c_str(), X_OK) != 0) {
    return failed(ERROR_PORT_NOT_AVAILABLE, name,
                  "the connection program " + (helper.empty() ? std::string("corvane-link") : helper) +
                      " is missing or not executable");
  }
  int ready = SpawnConnection(helper, request);
  if (ready < 0) return failed(ERROR_PORT_NOT_AVAILABLE, name, "cannot start " + helper);
  std::string reply = ReadReply(ready, 10000);
  if (reply.starts_with("ok ")) {
    std::uint64_t attempt = std::strtoull(reply.c_str() + 3, nullptr, 10);
    // The process published its record before it answered.
    auto r = ReadRecord(dir, name);
    return attach(dir, attempt, r && r->attempt == attempt ? r->pid : 0);
  }
  if (reply == "busy") {
    if (problem) *problem = "the line of " + name + " is in use by another program";
    return ERROR_PORT_ALREADY_OPEN;
  }
  if (reply == "entry-busy") {
    // Another dialler started this entry a moment ago: share its link.
    for (int tries = 0; tries < 100; ++tries) {
      if (auto r = ReadRecord(dir, name); r && IsLive(dir, *r)) return attach(dir, r->attempt, 0);
      usleep(10000);
    }
    if (problem) *problem = "another dialler holds " + name;
    return ERROR_PORT_ALREADY_OPEN;
  }
  if (reply.starts_with("error ")) {
    // "error CODE SENTENCE": the connection process refused before it began.
    char* rest = nullptr;
    DWORD code = static_cast<DWORD>(std::strtoul(reply.c_str() + 6, &rest, 10));
    std::string sentence = rest && *rest == ' ' ? std::string(rest + 1) : std::string();
    return failed(code, name, sentence);
  }
  return failed(ERROR_PORT_NOT_AVAILABLE, name, helper + " ended without a word");
}

LinkStatus LinkClient::Current(Attachment& a) {
  LinkStatus s;
  if (a.attempt == 0) {
    s.state = RASCS_OpenPort;
    s.error = a.localError;
    return s;
  }
  auto r = ReadRecord(a.dir, a.entry);
  if (r && r->attempt == a.attempt && !IsFinished(*r) && !ConnectionProcessAlive(a.dir, a.entry)) {
    // The process publishes its last word before it lets go of the lock, so
    // a record read once it is gone holds that word if there was one.
    r = ReadRecord(a.dir, a.entry);
  }
  if (!r || r->attempt != a.attempt) {
    // The record was removed or a newer attempt replaced it: this one is over.
    s.state = RASCS_Disconnected;
    s.error = ERROR_DISCONNECTION;
    s.deviceType = a.last.deviceType;
    s.deviceName = a.last.deviceName;
    return s;
  }
  s.state = r->state;
  s.error = r->error;
  s.deviceType = r->deviceType;
  s.deviceName = r->device;
  if (!IsFinished(*r) && !ConnectionProcessAlive(a.dir, a.entry)) {
    s.state = RASCS_Disconnected;  // the process ended without a last word
    s.error = ERROR_DISCONNECTION;
  }
  return s;
}

DWORD LinkClient::Status(LinkHandle handle, LinkStatus* status, int maxWaitMs) {
  Attachment* a;
  {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return ERROR_INVALID_HANDLE;
    a = it->second;
  }
  if (a->watch >= 0) Drain(a->watch);
  LinkStatus now = Current(*a);
  bool unchanged = a->reported && now.state == a->last.state && now.error == a->last.error;
  if (unchanged && a->watch >= 0 && maxWaitMs > 0) {
    pollfd p{a->watch, POLLIN, 0};
    if (poll(&p, 1, maxWaitMs) > 0) Drain(a->watch);
    now = Current(*a);
  } else if (unchanged && maxWaitMs > 0) {
    usleep(static_cast<useconds_t>(maxWaitMs) * 1000);
    now = Current(*a);
  }
  // Up or over: from here on an interrupt of the dialler leaves it alone.
  if (now.state == RASCS_Connected || now.state == RASCS_Disconnected ||
      (now.error != 0 && now.error != PENDING))
    DisarmInterruptHangUp(a->ownPid);
  a->last = now;
  a->reported = true;
  *status = now;
  return 0;
}

DWORD LinkClient::HangUp(LinkHandle handle) {
  Attachment* a;
  {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return ERROR_INVALID_HANDLE;
    a = it->second;
    handles_.erase(it);
  }
  DisarmInterruptHangUp(a->ownPid);
  if (a->attempt != 0) {
    auto r = ReadRecord(a->dir, a->entry);
    if (r && r->attempt == a->attempt && r->pid > 0 && ConnectionProcessAlive(a->dir, a->entry))
      kill(r->pid, SIGTERM);
  }
  CloseWatch(a->watch);
  delete a;
  return 0;
}

LinkClient& TheLinkClient() {
  static LinkClient client;
  return client;
}

std::string FindConnectionHelper() {
  return corvane::layout::InstalledPath(corvane::layout::InstallDir::Libexec,
                                        "corvane/corvane-link");
}

DWORD HangUpEntry(const std::string& entry, int waitMs) {
  std::string dir = DirectoryOfEntry(entry);
  if (dir.empty()) return ERROR_NO_CONNECTION;
  auto r = ReadRecord(dir, entry);
  if (!r || r->pid <= 0 || !ConnectionProcessAlive(dir, entry)) return ERROR_NO_CONNECTION;
  kill(r->pid, SIGTERM);
  auto waitUntilGone = [&](std::int64_t ms) {
    std::int64_t deadline = MonotonicNs() + ms * 1000000;
    while (ConnectionProcessAlive(dir, entry)) {
      if (MonotonicNs() > deadline) return false;
      usleep(5000);
    }
    return true;
  };
  // One that will not go is killed: the kernel then removes its interface
  // and frees the line.
  if (!waitUntilGone(waitMs)) {
    kill(r->pid, SIGKILL);
    waitUntilGone(1000);
  }
  return 0;
}

}  // namespace corvane::dialup
