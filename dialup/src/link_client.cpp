#include "dialup/link_client.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "dialup/connection_exit.h"
#include "dialup/descriptor_wait.h"
#include "dialup/interrupt_hangup.h"
#include "dialup/monotonic_clock.h"
#include "dialup/phonebook.h"
#include "dialup/printable_text.h"
#include "dialup/ras_text.h"
#include "dialup/readiness_word.h"
#include "dialup/record_folder_watch.h"
#include "install_layout/install_layout.h"
#include "win32/ras.h"

namespace corvane::dialup {
namespace {

// Below the installation's libexec folder.
constexpr const char* kConnectionProgram = "corvane/corvane-link";

// How long a new connection process may take to say whether the attempt is
// its own: it looks the entry up and opens the line (never blocking on
// carrier), which takes milliseconds; the rest is room for a loaded machine
// before the dial is reported as failed.
constexpr int kReadinessTimeoutMs = 10000;

// How long a dialler told "entry-busy" waits for the other dialler's
// connection process to publish its record. That process holds the entry
// already, so its record follows within milliseconds unless it is failing.
constexpr int kSharedLinkTimeoutMs = 1000;

// After SIGKILL the kernel ends the process at once; this is room for it to
// let go of its interface and line on a loaded machine.
constexpr int kKilledExitMs = 1000;

bool IsLive(const std::string& dir, const LinkRecord& r) {
  return !IsFinished(r) && ConnectionProcessAlive(dir, r.entry);
}

bool IsOutcome(const LinkStatus& s) {
  return s.state == RASCS_Connected || s.state == RASCS_Disconnected || (s.error != 0 && s.error != PENDING);
}

}  // namespace

// One handle's link. The fields above the lock are set once, before the
// attachment is shared, and only read afterwards.
class LinkAttachment {
 public:
  std::string entry;
  std::string dir;
  std::uint64_t attempt = 0;  // 0: the attempt failed before a process ran
  DWORD localError = 0;
  pid_t ownPid = 0;     // the connection process of an attempt this client started
  LinkFolderWatch watch;  // the record folder's changes, and the hang-up

  LinkAttachment(const std::string& entryName, const std::string& folder, int folderWatch)
      : entry(entryName), dir(folder), watch(folderWatch, folder, entryName) {}
  LinkAttachment(const LinkAttachment&) = delete;
  LinkAttachment& operator=(const LinkAttachment&) = delete;

  LinkStatus Current() const;
  // Current(), read again only when the folder's watch saw a change since
  // the last read: every change of the record is a rename into place, and
  // the connection process's end closes its lock file, which it holds open
  // for writing. So a query while nothing happens costs one read of the
  // watch instead of opening and parsing the record and asking the lock.
  LinkStatus Fresh();
  // The state and error the caller was told last, or a change of them
  // within `maxWaitMs`. While nothing happens this costs one wait on the
  // watch: it stays ready until it is drained, so a change made since the
  // last read ends the wait at once.
  LinkStatus NextChange(int maxWaitMs);
  void WakeWaiters() const { watch.WakeWaiters(); }
  bool SameAsReported(const LinkStatus& now) const {
    std::lock_guard lock(reportMutex_);
    return reported_ && now.state == last_.state && now.error == last_.error;
  }
  void Remember(const LinkStatus& now) {
    std::lock_guard lock(reportMutex_);
    last_ = now;
    reported_ = true;
  }

 private:
  LinkStatus LastReported() const {
    std::lock_guard lock(reportMutex_);
    return last_;
  }

  mutable std::mutex reportMutex_;
  bool reported_ = false;
  LinkStatus last_;

  // Held from draining the watch to storing what was read, so that a query
  // on another thread never takes the events of a change this read missed.
  std::mutex readMutex_;
  std::optional<LinkStatus> read_;

  std::optional<LinkStatus> LastRead() {
    std::lock_guard lock(readMutex_);
    return read_;
  }
};

LinkStatus LinkAttachment::Current() const {
  LinkStatus s;
  if (attempt == 0) {
    s.state = RASCS_OpenPort;
    s.error = localError;
    return s;
  }
  auto r = ReadRecord(dir, entry);
  // Only an attempt still under way needs its process: asked once, as it
  // cannot come back once gone (a new process of the entry is a new attempt).
  const bool alive = !r || r->attempt != attempt || IsFinished(*r) || ConnectionProcessAlive(dir, entry);
  if (!alive) {
    // The process publishes its last word before it lets go of the lock, so
    // a record read once it is gone holds that word if there was one.
    r = ReadRecord(dir, entry);
  }
  if (!r || r->attempt != attempt) {
    // The record was removed or a newer attempt replaced it: this one is over.
    LinkStatus last = LastReported();
    s.state = RASCS_Disconnected;
    s.error = ERROR_DISCONNECTION;
    s.deviceType = last.deviceType;
    s.deviceName = last.deviceName;
    return s;
  }
  s.state = r->state;
  s.error = r->error;
  s.deviceType = r->deviceType;
  s.deviceName = r->device;
  if (!IsFinished(*r) && !alive) {
    s.state = RASCS_Disconnected;  // the process ended without a last word
    s.error = ERROR_DISCONNECTION;
  }
  return s;
}

LinkStatus LinkAttachment::Fresh() {
  std::lock_guard lock(readMutex_);
  // Events from before this read are spent; any after it make the next
  // query read again.
  if (watch.Drain() || !read_) read_ = Current();
  return *read_;
}

LinkStatus LinkAttachment::NextChange(int maxWaitMs) {
  // What was read last answers unless there is none, there is no watch to
  // say it went stale, or it is news to the caller (another thread read a
  // change): then read now, as a query that does not wait would.
  std::optional<LinkStatus> last = watch.folder() >= 0 ? LastRead() : std::nullopt;
  LinkStatus now = last && SameAsReported(*last) ? *last : Fresh();
  // An attempt that failed here never changes: nothing to wait for.
  if (attempt == 0) return now;
  // A publication's temporary file closing before its rename wakes the wait
  // too, with the record not yet changed: wait again for what remains.
  // Without a watch (inotify refused one) this waits the whole time unless
  // the handle is hung up: the caller asked to wait that long at most.
  const std::int64_t deadlineNs = MonotonicNs() + std::int64_t{maxWaitMs} * 1000000;
  while (SameAsReported(now) && MonotonicNs() < deadlineNs) {
    const LinkFolderWatch::Waited waited = watch.Wait(deadlineNs);
    if (waited == LinkFolderWatch::Waited::Quiet) break;
    now = Fresh();
    if (waited == LinkFolderWatch::Waited::WokenUp) break;
  }
  return now;
}

namespace {

std::shared_ptr<LinkAttachment> FailedHere(const std::string& entry, DWORD error) {
  auto a = std::make_shared<LinkAttachment>(entry, std::string(), -1);
  a->localError = error;
  return a;
}

std::shared_ptr<LinkAttachment> AttachedTo(const std::string& entry, const std::string& dir,
                                           std::uint64_t attempt, pid_t ownPid, int watch) {
  auto a = std::make_shared<LinkAttachment>(entry, dir, watch);
  a->attempt = attempt;
  a->ownPid = ownPid;
  return a;
}

struct LiveAttempt {
  std::string dir;
  std::uint64_t attempt = 0;
};

// A live link of this entry, wherever this user's shell recorded it.
std::optional<LiveAttempt> FindLiveLink(const std::string& entry) {
  for (const std::string& dir : RecordDirectories()) {
    if (auto r = ReadRecord(dir, entry); r && IsLive(dir, *r)) return LiveAttempt{dir, r->attempt};
  }
  return std::nullopt;
}

// Starts the connection process detached: a new session, stdin and stdout on
// /dev/null, stderr kept for its one line of complaint (unless quiet), the
// ready pipe on descriptor 3, and a double fork so that it is nobody's
// zombie. Returns the read end of its ready pipe, or a negative errno.
int SpawnConnection(const std::string& helper, const DialRequest& request) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -errno;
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
    int error = errno;
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -error;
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

// The connection process's one line, without its newline. Empty when it
// ended (the pipe closes with it) or said nothing in time.
std::string ReadReadinessLine(int fd) {
  std::string reply;
  std::int64_t deadline = MonotonicNs() + std::int64_t{kReadinessTimeoutMs} * 1000000;
  while (reply.find('\n') == std::string::npos && reply.size() <= kMaxReadinessLine) {
    pollfd p{fd, POLLIN, 0};
    if (PollUntil({&p, 1}, deadline) <= 0) break;
    char buffer[512];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  auto end = reply.find('\n');
  return end == std::string::npos ? std::string() : reply.substr(0, end);
}

// Another dialler's connection process holds the entry: its record follows
// as soon as its line is open. Waits on the folder's watch for the record,
// and gives up as soon as that process has let the entry go without one.
std::optional<LiveAttempt> WaitForSharedLink(const std::string& dir, const std::string& entry, int watch) {
  std::optional<LiveAttempt> live;
  WaitInRecordFolder(watch, MonotonicNs() + std::int64_t{kSharedLinkTimeoutMs} * 1000000, [&] {
    if (auto r = ReadRecord(dir, entry); r && IsLive(dir, *r)) live = LiveAttempt{dir, r->attempt};
    return live || !ConnectionProcessAlive(dir, entry);
  });
  return live;
}

// What became of one dial: a handle's attachment unless none is handed out.
struct DialOutcome {
  DWORD error = 0;
  std::string problem;
  std::shared_ptr<LinkAttachment> link;
};

// An attempt that ended before any connection process took the entry (a
// phonebook that cannot be used, a refusal) is still the entry's latest:
// its record and log say so, so that status and log never show an older
// attempt as the last. A live link of the entry, or a process that holds it
// meanwhile, keeps its own record.
void RecordEndedAttempt(const std::string& entry, DWORD error, const std::string& problem) {
  if (entry.empty() || FindLiveLink(entry)) return;
  std::string dir = RuntimeDirectory();
  if (dir.empty()) return;
  int lock = HoldEntryLock(dir, entry);
  if (lock < 0) return;
  LinkRecord r;
  r.entry = entry;
  r.attempt = static_cast<std::uint64_t>(MonotonicNs());
  r.state = RASCS_OpenPort;
  r.error = error;
  r.problem = problem;
  r.changedNs = MonotonicNs();
  (void)PublishRecord(dir, r);
  int log = open(LogPath(dir, entry).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (log >= 0) {
    std::string line = LogTimestamp() + " failed: " + PrintableText(problem) + " (" + ErrorWithCode(error) + ")\n";
    (void)!write(log, line.data(), line.size());
    close(log);
  }
  close(lock);
}

DialOutcome Failed(const std::string& entry, DWORD error, const std::string& problem) {
  RecordEndedAttempt(entry, error, problem);
  return {error, problem, FailedHere(entry, error)};
}

// The connection process answered; what its word means for this dial.
// `link` is the attachment to be: folder and watch, no attempt yet.
DialOutcome ActOnReadiness(const std::string& line, std::shared_ptr<LinkAttachment> link,
                           const std::string& helper) {
  const std::string& entry = link->entry;
  std::optional<ReadinessWord> word = ParseReadiness(line);
  if (!word) {
    std::string why = line.empty() ? helper + " ended without a word"
                                   : helper + " answered in words this program does not know: " + line.substr(0, 80);
    return Failed(entry, ERROR_PORT_NOT_AVAILABLE, why);
  }
  switch (word->kind) {
    case ReadinessWord::Kind::Ok: {
      // The process published its record before it answered.
      auto r = ReadRecord(link->dir, entry);
      link->attempt = word->attempt;
      link->ownPid = r && r->attempt == word->attempt ? r->pid : 0;
      ArmInterruptHangUp(link->ownPid);
      return {0, {}, std::move(link)};
    }
    case ReadinessWord::Kind::LineBusy:
      return {ERROR_PORT_ALREADY_OPEN,
              word->problem.empty() ? "the line of " + entry + " is in use by another program" : word->problem,
              nullptr};
    case ReadinessWord::Kind::EntryBusy:
      if (auto live = WaitForSharedLink(link->dir, entry, link->watch.folder())) {
        link->attempt = live->attempt;
        return {0, {}, std::move(link)};
      }
      return {ERROR_PORT_ALREADY_OPEN, "another dialler holds " + entry, nullptr};
    case ReadinessWord::Kind::Refused:
      return Failed(entry, word->error, word->problem);
  }
  return Failed(entry, ERROR_PORT_NOT_AVAILABLE, helper + " ended without a word");
}

// Why the connection program cannot be started by this user. Installed by
// the package it is for one group (the users who may dial), so a user
// outside it is told the group and how to join it.
std::string CannotRun(const std::string& helper, int error) {
  struct stat st {};
  if (error == EACCES && stat(helper.c_str(), &st) == 0 && (st.st_mode & S_IXGRP) && !(st.st_mode & S_IXOTH)) {
    const group* g = getgrgid(st.st_gid);
    const passwd* me = getpwuid(getuid());
    const std::string groupName = g ? g->gr_name : std::to_string(st.st_gid);
    const std::string user = me ? me->pw_name : std::to_string(getuid());
    return "you may not run the connection program " + helper + ": it is for the members of group " +
           groupName + "; as root, adduser " + user + " " + groupName + " and adduser " + user +
           " dialout, then log in again";
  }
  return "the connection program " + helper + " is missing or not executable: " + std::strerror(error);
}

// A new connection process for the entry, and its word.
DialOutcome StartConnection(const DialRequest& request, const std::string& entry) {
  std::string why;
  std::string dir = RuntimeDirectory(&why);
  if (dir.empty()) return Failed(entry, ERROR_PORT_NOT_AVAILABLE, why);
  int unknownProgram = 0;
  std::string helper = corvane::layout::InstalledPath(corvane::layout::InstallDir::Libexec,
                                                      kConnectionProgram, &unknownProgram);
  if (helper.empty()) {
    return Failed(entry, ERROR_PORT_NOT_AVAILABLE,
                  std::string("cannot find the connection program: /proc/self/exe: ") + std::strerror(unknownProgram));
  }
  if (access(helper.c_str(), X_OK) != 0) return Failed(entry, ERROR_PORT_NOT_AVAILABLE, CannotRun(helper, errno));
  // Watched before the process starts, so no change of its record is missed.
  auto link = AttachedTo(entry, dir, 0, 0, WatchRecordFolder(dir));
  int ready = SpawnConnection(helper, request);
  if (ready < 0) return Failed(entry, ERROR_PORT_NOT_AVAILABLE, "cannot start " + helper + ": " + std::strerror(-ready));
  return ActOnReadiness(ReadReadinessLine(ready), std::move(link), helper);
}

DialOutcome DialEntry(const DialRequest& request) {
  auto books = request.phonebook.empty() ? DefaultPhonebooks() : std::vector<std::string>{request.phonebook};
  Lookup found = FindEntry(request.entry, books);
  // An entry no phonebook names has no attempts to record.
  if (found.missing) return {found.error, found.problem, FailedHere(request.entry, found.error)};
  if (!found.entry) return Failed(request.entry, found.error, found.problem);
  const std::string& name = found.entry->name;
  if (auto live = FindLiveLink(name))
    return {0, {}, AttachedTo(name, live->dir, live->attempt, 0, WatchRecordFolder(live->dir))};
  return StartConnection(request, name);
}

}  // namespace

LinkClient::~LinkClient() = default;

LinkHandle LinkClient::Add(std::shared_ptr<LinkAttachment> attachment) {
  std::lock_guard lock(mutex_);
  LinkHandle handle = next_++;
  if (next_ == 0) next_ = 1;
  handles_[handle] = std::move(attachment);
  return handle;
}

std::shared_ptr<LinkAttachment> LinkClient::Find(LinkHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

std::shared_ptr<LinkAttachment> LinkClient::Remove(LinkHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return nullptr;
  auto attachment = std::move(it->second);
  handles_.erase(it);
  return attachment;
}

DWORD LinkClient::Dial(const DialRequest& request, LinkHandle* handle, std::string* problem) {
  DialOutcome outcome = DialEntry(request);
  if (problem && !outcome.problem.empty()) *problem = outcome.problem;
  *handle = outcome.link ? Add(std::move(outcome.link)) : 0;
  return outcome.error;
}

DWORD LinkClient::Status(LinkHandle handle, LinkStatus* status, int maxWaitMs) {
  std::shared_ptr<LinkAttachment> a = Find(handle);
  if (!a) return ERROR_INVALID_HANDLE;
  LinkStatus now = maxWaitMs > 0 ? a->NextChange(maxWaitMs) : a->Fresh();
  // Up or over: from here on an interrupt of the dialler leaves it alone.
  if (IsOutcome(now)) DisarmInterruptHangUp(a->ownPid);
  a->Remember(now);
  *status = now;
  return 0;
}

DWORD LinkClient::HangUp(LinkHandle handle) {
  std::shared_ptr<LinkAttachment> a = Remove(handle);
  if (!a) return ERROR_INVALID_HANDLE;
  a->WakeWaiters();
  DisarmInterruptHangUp(a->ownPid);
  if (a->attempt != 0) {
    auto r = ReadRecord(a->dir, a->entry);
    // Through ConnectionExit: the signal reaches the process the record
    // names, never one that took its number after it ended.
    if (r && r->attempt == a->attempt && r->pid > 0 && ConnectionProcessAlive(a->dir, a->entry))
      ConnectionExit(a->dir, a->entry, r->pid).Signal(SIGTERM);
  }
  return 0;
}

LinkClient& TheLinkClient() {
  static LinkClient client;
  return client;
}

std::string FindConnectionHelper() {
  return corvane::layout::InstalledPath(corvane::layout::InstallDir::Libexec, kConnectionProgram);
}

namespace {

DWORD EndConnectionProcess(const std::string& dir, const std::string& entry, pid_t pid, int waitMs) {
  ConnectionExit process(dir, entry, pid);
  process.Signal(SIGTERM);
  // One that will not go is killed: the kernel then removes its interface
  // and frees the line.
  if (!process.WaitUntilGone(waitMs)) {
    process.Signal(SIGKILL);
    process.WaitUntilGone(kKilledExitMs);
  }
  return 0;
}

}  // namespace

DWORD HangUpEntry(const std::string& entry, int waitMs) {
  std::string dir = DirectoryOfEntry(entry);
  if (dir.empty()) return ERROR_NO_CONNECTION;
  auto r = ReadRecord(dir, entry);
  if (!r || r->pid <= 0 || !ConnectionProcessAlive(dir, entry)) return ERROR_NO_CONNECTION;
  return EndConnectionProcess(dir, entry, r->pid, waitMs);
}

DWORD HangUpLink(const LiveLink& link, int waitMs) {
  if (!link.record || link.dir.empty() || link.pid <= 0) return ERROR_NO_CONNECTION;
  // ConnectionExit checks again that this process still holds the entry.
  return EndConnectionProcess(link.dir, link.record->entry, link.pid, waitMs);
}

}  // namespace corvane::dialup
