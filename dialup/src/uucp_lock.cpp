#include "dialup/uucp_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dialup/process_facts.h"
#include "win32/ras.h"

namespace corvane::dialup {
namespace {

bool IsDirectory(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// A lock that names no PID may be one another program has created and not
// yet written; only an old one is garbage. The same grace covers a lock
// whose owner has not opened the line yet: programs lock first, then open.
bool RecentlyWritten(const struct stat& st) { return time(nullptr) - st.st_mtime < 2; }

// The user a process runs as, from its /proc folder; -1 when it cannot be told.
uid_t ProcessUser(pid_t pid) {
  struct stat st {};
  return stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// Whether `pid` has `device` open: yes, no, or cannot tell (another user's
// process, read by someone other than root).
enum class HasOpen { Yes, No, CannotTell };

HasOpen HasLineOpen(pid_t pid, const std::string& device) {
  char resolved[PATH_MAX];
  if (!realpath(device.c_str(), resolved)) return HasOpen::CannotTell;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (!fds) return HasOpen::CannotTell;
  HasOpen found = HasOpen::No;
  while (const dirent* e = readdir(fds)) {
    char target[PATH_MAX];
    const ssize_t n = readlinkat(dirfd(fds), e->d_name, target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == resolved) {
      found = HasOpen::Yes;
      break;
    }
  }
  closedir(fds);
  return found;
}

// Why a lock (its lstat in `st`, naming `owner`) does not count, or
// empty when it does: it must be a plain file, written by root or by the
// user of the live process it names, and that process must hold the line
// where this can be seen. Anything else anyone could have planted.
std::string WhyStale(const struct stat& st, pid_t owner, const std::string& device) {
  if (!S_ISREG(st.st_mode)) return "it is not a plain file";
  if (owner == 0) return RecentlyWritten(st) ? std::string() : "it names no process";
  if (!Alive(owner)) return "process " + std::to_string(owner) + " has ended";
  const uid_t user = ProcessUser(owner);
  if (st.st_uid != 0 && st.st_uid != user)
    return "it was written by " + UserName(st.st_uid) + ", not by process " + std::to_string(owner) + "'s user";
  if (!RecentlyWritten(st) && HasLineOpen(owner, device) == HasOpen::No)
    return "process " + std::to_string(owner) + " does not have the line open";
  return {};
}

std::string Holder(pid_t owner, const std::string& path) {
  if (owner == 0) return "another program (lock file " + path + ", still being written)";
  return ProgramName(owner) + " (pid " + std::to_string(owner) + ", user " + UserName(ProcessUser(owner)) +
         "; lock file " + path + ")";
}

// Writes our PID to a file of our own first and links it into place, so a
// reader never sees a half-written lock and two takers cannot both win.
int TryCreate(const std::string& directory, const std::string& path) {
  char content[16];
  std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(getpid()));
  // A fresh name of our own (mkstemp creates it exclusively): the lock
  // directory is writable by everyone, and a name anyone could guess could
  // be waiting there already.
  std::string temp = directory + "/LTMP." + std::to_string(getpid()) + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  bool written = write(fd, content, 11) == 11;
  fchmod(fd, 0644);  // readable by every program that checks the lock, whatever the umask
  close(fd);
  int err = written ? 0 : EIO;
  if (err == 0 && link(temp.c_str(), path.c_str()) != 0) err = errno;
  unlink(temp.c_str());
  return err;
}

}  // namespace

std::string SystemLockDirectory() {
  for (const char* dir : {"/var/lock", "/run/lock"}) {
    if (IsDirectory(dir)) return dir;
  }
  return "";
}

std::string LockFileName(const std::string& devicePath) {
  char resolved[PATH_MAX];
  std::string path = realpath(devicePath.c_str(), resolved) ? resolved : devicePath;
  if (path.starts_with("/dev/")) path.erase(0, 5);
  for (char& c : path) {
    if (c == '/') c = '_';
  }
  return "LCK.." + path;
}

pid_t LockOwner(const std::string& lockPath) {
  int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char text[32] = {};
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

DWORD UucpLock::Take(const std::string& devicePath, std::string& problem) {
  if (directory_.empty()) return 0;
  std::string path = directory_ + "/" + LockFileName(devicePath);
  // Twice at most: a stale lock removed once, then ours, unless someone
  // else was quicker.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int err = TryCreate(directory_, path);
    if (err == 0) {
      path_ = path;
      return 0;
    }
    if (err != EEXIST) return 0;  // no lock can be written here; see the header
    pid_t owner = LockOwner(path);
    if (owner == getpid()) {
      path_ = path;
      return 0;
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile: try again
    const std::string stale = WhyStale(st, owner, devicePath);
    if (stale.empty()) {
      problem = devicePath + " is in use by " + Holder(owner, path);
      return ERROR_PORT_ALREADY_OPEN;
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      // In the sticky lock folder only the file's owner and root may remove it.
      problem = devicePath + " is locked by " + path + ", which does not count (" + stale +
                ") but which you may not remove; an administrator can: sudo rm " + path;
      return ERROR_PORT_ALREADY_OPEN;
    }
  }
  problem = devicePath + " is being locked by another program (lock file " + path + ")";
  return ERROR_PORT_ALREADY_OPEN;
}

void UucpLock::Release() {
  if (path_.empty()) return;
  if (LockOwner(path_) == getpid()) unlink(path_.c_str());
  path_.clear();
}

}  // namespace corvane::dialup
