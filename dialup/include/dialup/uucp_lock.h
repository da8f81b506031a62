// The lock file by which Linux serial programs (dialers, terminal programs,
// modem managers) agree who owns a line: LCK..<device> in the system lock
// directory, holding the owner's PID as ten ASCII characters and a newline.
#pragma once
#include <sys/types.h>

#include <string>

#include "win32/types.h"

namespace corvane::dialup {

// /var/lock, else /run/lock: the first that is a directory.
std::string SystemLockDirectory();

// The lock file's name for a device: the path under /dev with '/' turned
// into '_' ("/dev/ttyS0" -> "LCK..ttyS0", "/dev/pts/3" -> "LCK..pts_3"),
// after symbolic links are followed, so /dev/modem and its target share one.
std::string LockFileName(const std::string& devicePath);

class UucpLock {
 public:
  explicit UucpLock(std::string directory = SystemLockDirectory())
      : directory_(std::move(directory)) {}
  ~UucpLock() { Release(); }
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;

  // 0, or ERROR_PORT_ALREADY_OPEN (602) when a live process holds the lock
  // (`problem` names it). A lock left by a process that is gone is taken
  // over. Where no lock can be written at all (no lock directory, or one
  // this user may not write), the line goes on unlocked by file: flock and
  // exclusive mode still keep other programs of this kind away.
  DWORD Take(const std::string& devicePath, std::string& problem);

  // Removes the lock file if it is still ours.
  void Release();

  const std::string& path() const { return path_; }

 private:
  std::string directory_;
  std::string path_;  // empty while not held
};

// The PID a lock file names, or 0 when it names none.
pid_t LockOwner(const std::string& lockPath);

}  // namespace corvane::dialup
