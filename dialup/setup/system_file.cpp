#include "system_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::setup {
namespace {

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string Failed(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PendingFile::~PendingFile() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

std::string PendingFile::Prepare(const std::string& contents) {
  std::string pattern = path_ + ".new-XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Failed("cannot make a temporary file beside", path_);
  temporary_ = pattern;
  std::string problem;
  // Whatever the umask and whoever owned the old file: the system's files
  // are root's, readable by every user (the phonebook must be, to dial),
  // unless the administrator made the old one root's and readable by one
  // group at most (a phonebook 0640 for group dip keeps its dialogues'
  // secrets to those who may dial): that choice stays.
  mode_t mode = 0644;
  gid_t group = 0;
  struct stat old {};
  if (lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_uid == 0 &&
      (old.st_mode & 07777 & ~0640u) == 0 && (old.st_mode & 0600) == 0600) {
    mode = old.st_mode & 0640;
    group = old.st_gid;
  }
  if (fchown(fd, 0, group) != 0 || fchmod(fd, mode) != 0)
    problem = Failed("cannot give root the file", temporary_);
  else if (!WriteAll(fd, contents) || fsync(fd) != 0)
    problem = Failed("cannot write", temporary_);
  if (close(fd) != 0 && problem.empty()) problem = Failed("cannot write", temporary_);
  return problem;
}

std::string PendingFile::Commit() {
  if (rename(temporary_.c_str(), path_.c_str()) != 0) return Failed("cannot put in place", path_);
  temporary_.clear();
  std::string folder = FolderOf(path_);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) {
    std::string problem = Failed("cannot sync the folder", folder);
    if (dir >= 0) close(dir);
    return problem;
  }
  close(dir);
  return {};
}

bool ReadSystemFile(const std::string& path, std::string& contents, std::string& problem) {
  contents.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    problem = Failed("cannot read", path);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) problem = path + " is not a regular file";
  char buffer[4096];
  ssize_t n = 0;
  while (ok && (n = read(fd, buffer, sizeof buffer)) > 0) contents.append(buffer, static_cast<std::size_t>(n));
  if (ok && n < 0) {
    problem = Failed("cannot read", path);
    ok = false;
  }
  close(fd);
  return ok;
}

}  // namespace corvane::setup
