#include "profile/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "profile/save_leftovers.h"
#include "profile/trusted_path.h"

namespace corvane::platform::real {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      int saved = errno;
      ::close(fd_);
      errno = saved;
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports the result, which can carry a late write error.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool Fail(int error) {
  errno = error;
  return false;
}

void SyncDirectory(const std::string& directory) {
  Descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename has happened; a directory that cannot be synced does not undo it.
  if (dir.get() >= 0) ::fsync(dir.get());
}

// Opens an existing file without following a link and without blocking on a
// FIFO, and only if it is a regular file; -1 (errno set) otherwise.
int OpenRegular(const std::string& path, int flags, struct stat& info) {
  Descriptor file(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int status = ::fcntl(file.get(), F_GETFL);
  if (status >= 0) ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK);
  return file.Release();
}

// What stops the save before anything is written: a target that is not a
// regular file, has no write bit, or may not be written by this user.
bool MayReplace(const std::string& target, const struct stat& old) {
  if (!S_ISREG(old.st_mode)) return Fail(EINVAL);
  if ((old.st_mode & 0222) == 0) return Fail(EACCES);
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool WriteTemporary(int fd, const struct stat* old, const std::string& contents) {
  if (old != nullptr) {
    if (::fchmod(fd, old->st_mode & 07777) != 0) return false;
    // Only root may give a file away; for anybody else the owner is theirs anyway.
    [[maybe_unused]] int ignored = ::fchown(fd, old->st_uid, old->st_gid);
    if (::fchmod(fd, old->st_mode & 07777) != 0) return false;  // fchown may clear set-id bits
  }
  return WriteAll(fd, contents) && ::fsync(fd) == 0;
}

// The one way to save in a folder that forbids new files. Only a file with a
// single name is rewritten, so the write reaches no other file through a hard
// link, and only the very file that was judged.
bool RewriteInPlace(const std::string& target, const struct stat& old, const std::string& contents) {
  if (old.st_nlink != 1) return Fail(EACCES);
  struct stat now;
  Descriptor file(OpenRegular(target, O_WRONLY, now));
  if (file.get() < 0) return false;
  if (now.st_dev != old.st_dev || now.st_ino != old.st_ino) return Fail(EAGAIN);
  const bool written = WriteAll(file.get(), contents) &&
                       ::ftruncate(file.get(), static_cast<off_t>(contents.size())) == 0 &&
                       ::fsync(file.get()) == 0;
  return file.Close() && written;
}

bool FolderForbidsNewFiles(int error) { return error == EACCES || error == EPERM; }

}  // namespace

std::optional<std::string> ReadFileIfPresent(const std::string& path) {
  const auto target = FollowTrustedLinks(path);
  if (!target) return std::nullopt;
  struct stat info;
  Descriptor file(OpenRegular(*target, O_RDONLY, info));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  std::string contents;
  char chunk[8192];
  for (;;) {
    ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return contents;
    if (contents.size() + static_cast<std::size_t>(n) > kLargestProfileFile) {
      errno = EFBIG;
      return std::nullopt;
    }
    contents.append(chunk, static_cast<std::size_t>(n));
  }
}

bool ReplaceFile(const std::string& path, const std::string& contents) {
  const auto target = FollowTrustedLinks(path);
  if (!target) return false;
  struct stat old;
  const bool exists = ::lstat(target->c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && !MayReplace(*target, old)) return false;
  RemoveLeftoversOf(*target);

  const std::string temporary = TemporaryNameFor(*target);
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    if (exists && FolderForbidsNewFiles(errno)) return RewriteInPlace(*target, old, contents);
    return false;
  }
  if (!WriteTemporary(file.get(), exists ? &old : nullptr, contents) || !file.Close() ||
      ::rename(temporary.c_str(), target->c_str()) != 0) {
    int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return false;
  }
  SyncDirectory(DirectoryOf(*target));
  return true;
}

}  // namespace corvane::platform::real
