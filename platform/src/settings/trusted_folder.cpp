/*
 * Opens an absolute path one component at a time from "/", so each step is taken relative to the
 * folder already reached. OpenStep creates missing folders with mode 0700 and follows a symbolic
 * link only when its owner is this user or root. The last folder must belong to this user and be
 * writable by no group or other. The descriptor goes to the caller, who closes it.
 */
#include "settings/trusted_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::platform::settings {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::string Failed(const std::filesystem::path& path, const char* what, int error) {
  // A zero error adds no strerror text.
  return path.string() + ": " + what + (error ? std::string(": ") + std::strerror(error) : "");
}

// The next folder below `parent`: made when missing, entered through a
// symbolic link only when the link is this user's or root's.
int OpenStep(int parent, const std::string& name, const std::filesystem::path& shown, std::string& why) {
  int fd = ::openat(parent, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    // EEXIST is accepted because another process may make the folder between the failed open and
    // the mkdirat; the second open below then finds it.
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
      why = Failed(shown, "cannot make the folder", errno);
      return -1;
    }
    fd = ::openat(parent, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  }
  if (fd >= 0) return fd;
  const int error = errno;
  struct stat link {};
  // With O_NOFOLLOW a symbolic link makes openat fail with ELOOP or ENOTDIR, and the lstat-style
  // fstatat tells such a link apart from a missing folder or a file.
  if ((error == ELOOP || error == ENOTDIR) && ::fstatat(parent, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(link.st_mode)) {
    if (link.st_uid != ::geteuid() && link.st_uid != 0) {
      why = Failed(shown, "is a symbolic link of another user; not followed", 0);
      return -1;
    }
    // This second open follows the link, and OpenOwnFolder's final ownership test applies only to
    // the folder where the path ends.
    fd = ::openat(parent, name.c_str(), kDirectoryFlags);
    if (fd >= 0) return fd;
  }
  why = Failed(shown, "cannot open the folder", errno);
  return -1;
}

}  // namespace

int OpenOwnFolder(const std::filesystem::path& path, std::string& why) {
  if (!path.is_absolute()) {
    why = Failed(path, "is not an absolute path", 0);
    return -1;
  }
  int fd = ::open("/", kDirectoryFlags);
  std::filesystem::path shown = "/";
  for (const auto& part : path.relative_path()) {
    const std::string name = part.string();
    // Empty parts from a trailing slash and "." parts do not move the walk.
    if (name.empty() || name == ".") continue;
    shown /= part;
    const int next = OpenStep(fd, name, shown, why);
    ::close(fd);
    if (next < 0) return -1;
    fd = next;
  }
  struct stat st {};
  // A missing stat, another owner, or group or other write permission all refuse the folder.
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    why = Failed(path, "is not your own folder (it must belong to you and be writable by no one else)", 0);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace corvane::platform::settings
