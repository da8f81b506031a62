#include "dialup/uucp_lock.h"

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

#include "win32/ras.h"

namespace corvane::dialup {
namespace {

bool IsDirectory(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// A lock that names no PID may be one another program has created and not
// yet written; only an old one is garbage.
bool RecentlyWritten(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && time(nullptr) - st.st_mtime < 2;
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
    if ((owner > 0 && Alive(owner)) || (owner == 0 && RecentlyWritten(path))) {
      problem = devicePath + " is in use by " +
                (owner > 0 ? "process " + std::to_string(owner) : std::string("another program")) +
                " (lock file " + path + ")";
      return ERROR_PORT_ALREADY_OPEN;
    }
    // The owner is gone (or the file names none): the lock is stale.
    unlink(path.c_str());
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
