#include "dialup/live_links.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "dialup/printable_text.h"
#include "dialup/process_facts.h"
#include "dialup/ras_text.h"
#include "dialup/uucp_lock.h"
#include "win32/ras.h"

namespace corvane::dialup {
namespace {

// The kernel's short name of the connection program (see corvane-link).
constexpr const char* kConnectionComm = "corvane-link";

bool MayReadRecordsOf(uid_t uid) { return getuid() == 0 || getuid() == uid; }

// The short name is the name it was started by, which a link to any program
// can give; where the caller may read the program file itself (root always),
// that must be a connection program too, even one a removal has deleted.
bool RunsConnectionProgram(pid_t pid) {
  char target[4096];
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
  if (n <= 0) return true;  // not the caller's to see: the kernel's other facts decide
  std::string path(target, static_cast<std::size_t>(n));
  if (path.ends_with(" (deleted)")) path.resize(path.size() - 10);
  return path.substr(path.rfind('/') + 1) == kConnectionComm;
}

// The record of `pid`'s link in one of its user's own folders: it must name
// the process, which must hold the entry's lock and still be dialling or up.
bool FindRecord(LiveLink& link, const std::string& entry) {
  for (const std::string& dir : RecordDirectoriesOf(link.uid)) {
    auto r = ReadRecord(dir, entry);
    if (r && r->pid == link.pid && !IsFinished(*r) && ConnectionProcessAlive(dir, entry)) {
      link.dir = dir;
      link.record = std::move(r);
      return true;
    }
  }
  return false;
}

// The line whose lock file names `pid` and was written by its user:
// "LCK..ttyUSB0" -> /dev/ttyUSB0, "LCK..pts_3" -> /dev/pts/3.
std::string LockedLine(pid_t pid, uid_t uid) {
  const std::string folder = SystemLockDirectory();
  DIR* d = folder.empty() ? nullptr : opendir(folder.c_str());
  if (!d) return {};
  std::string line;
  while (const dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (!name.starts_with("LCK..")) continue;
    struct stat st {};
    std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != uid) continue;
    if (LockOwner(path) != pid) continue;
    line = "/dev/" + name.substr(5);
    std::replace(line.begin(), line.end(), '_', '/');
    break;
  }
  closedir(d);
  return line;
}

std::string LocalTime(std::int64_t epochSeconds) {
  time_t t = static_cast<time_t>(epochSeconds);
  tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

std::vector<LiveLink> FindLiveLinks() {
  std::vector<LiveLink> links;
  for (pid_t pid : ProcessIds()) {
    auto facts = ReadProcessFacts(pid);
    if (!facts || facts->comm != kConnectionComm || facts->argv.size() < 2 || !RunsConnectionProgram(pid))
      continue;
    LiveLink link;
    link.pid = pid;
    link.uid = facts->realUid;
    link.user = UserName(facts->realUid);
    link.entry = facts->argv.back();  // the entry is its last argument
    link.startedAt = facts->startedAt;
    if (MayReadRecordsOf(link.uid)) {
      // Without its record it is no link of this machine's users that we can
      // vouch for: one starting or ending, one seen from another mount
      // namespace, or a process that merely took the name.
      if (!FindRecord(link, link.entry)) continue;
      link.entry = link.record->entry;
      link.device = link.record->device;
    } else {
      link.device = LockedLine(pid, link.uid);
    }
    // A process's arguments and a record in its user's folder are that
    // user's words: shown to root or to another user, never as control bytes.
    link.entry = PrintableText(link.entry);
    link.device = PrintableText(link.device);
    links.push_back(std::move(link));
  }
  std::sort(links.begin(), links.end(), [](const LiveLink& a, const LiveLink& b) {
    return a.entry != b.entry ? a.entry < b.entry : a.user < b.user;
  });
  return links;
}

std::string DescribeLiveLink(const LiveLink& link) {
  const std::string who = "pid " + std::to_string(link.pid) + ", user " + link.user + ", since " +
                          LocalTime(link.startedAt);
  if (!link.record) {
    return "live, " + (link.device.empty() ? std::string("line unknown") : "serial " + link.device) + ", " +
           who + " (its state and interface only " + link.user + " and root can see)";
  }
  const LinkRecord& r = *link.record;
  std::string text = StateName(r.state);
  if (r.state == RASCS_Connected) text += " on " + r.interface + " " + r.local + " -> " + r.remote;
  text += ", " + r.deviceType + " " + r.device + ", " + who;
  if (r.counters) text += "; " + CountersSummary(*r.counters);
  return PrintableText(text);
}

}  // namespace corvane::dialup
