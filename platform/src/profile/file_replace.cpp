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
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now: 0, or the errno, which can carry a late write error.
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// 0, or the errno of the write that failed.
int WriteAll(int fd, const std::string& contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int SyncAndTruncate(int fd, std::size_t size) {
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return errno;
  return ::fsync(fd) == 0 ? 0 : errno;
}

void SyncDirectory(const std::string& directory) {
  Descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename has happened; a directory that cannot be synced does not undo it.
  if (dir.get() >= 0) ::fsync(dir.get());
}

// Opens an existing file without following a link and without blocking on a
// FIFO, and only if it is a regular file: the descriptor, or a negative errno.
int OpenRegular(const std::string& path, int flags, struct stat& info) {
  Descriptor file(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) return -errno;
  if (!S_ISREG(info.st_mode)) return -EINVAL;
  const int status = ::fcntl(file.get(), F_GETFL);
  if (status >= 0) ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK);
  return file.Release();
}

// What stops the save before anything is written: a target that is not a
// regular file, has no write bit, or may not be written by this user.
int MayReplace(const std::string& target, const struct stat& old) {
  if (!S_ISREG(old.st_mode)) return EINVAL;
  if ((old.st_mode & 0222) == 0) return EACCES;
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int WriteTemporary(int fd, const struct stat* old, const std::string& contents) {
  if (old != nullptr) {
    if (::fchmod(fd, old->st_mode & 07777) != 0) return errno;
    // Only root may give a file away; for anybody else the owner is theirs anyway.
    [[maybe_unused]] int ignored = ::fchown(fd, old->st_uid, old->st_gid);
    if (::fchmod(fd, old->st_mode & 07777) != 0) return errno;  // fchown may clear set-id bits
  }
  if (int error = WriteAll(fd, contents)) return error;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// The one way to save in a folder that forbids new files. Only a file with a
// single name is rewritten, so the write reaches no other file through a hard
// link, and only the very file that was judged.
int RewriteInPlace(const std::string& target, const struct stat& old, const std::string& contents) {
  if (old.st_nlink != 1) return EACCES;
  struct stat now;
  int fd = OpenRegular(target, O_WRONLY, now);
  if (fd < 0) return -fd;
  Descriptor file(fd);
  if (now.st_dev != old.st_dev || now.st_ino != old.st_ino) return EAGAIN;
  int error = WriteAll(file.get(), contents);
  if (error == 0) error = SyncAndTruncate(file.get(), contents.size());
  int closed = file.Close();
  return error != 0 ? error : closed;
}

bool FolderForbidsNewFiles(int error) { return error == EACCES || error == EPERM; }

// Writes the temporary file and renames it over the target: 0, or the errno.
int ReplaceThroughTemporary(const std::string& target, const struct stat* old, const std::string& contents) {
  const std::string temporary = TemporaryNameFor(target);
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    int error = errno;
    if (old != nullptr && FolderForbidsNewFiles(error)) return RewriteInPlace(target, *old, contents);
    return error;
  }
  int error = WriteTemporary(file.get(), old, contents);
  int closed = file.Close();
  if (error == 0) error = closed;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  SyncDirectory(DirectoryOf(target));
  return 0;
}

}  // namespace

ErrnoOr<std::string> ReadFileIfPresent(const std::string& path) {
  const auto target = FollowTrustedLinks(path);
  if (!target) return target;
  struct stat info;
  int fd = OpenRegular(*target, O_RDONLY, info);
  if (fd == -ENOENT) return std::string();
  if (fd < 0) return ErrnoOr<std::string>::Failure(-fd);
  Descriptor file(fd);
  std::string contents;
  char chunk[8192];
  for (;;) {
    ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoOr<std::string>::Failure(errno);
    }
    if (n == 0) return contents;
    if (contents.size() + static_cast<std::size_t>(n) > kLargestProfileFile)
      return ErrnoOr<std::string>::Failure(EFBIG);
    contents.append(chunk, static_cast<std::size_t>(n));
  }
}

int ReplaceFile(const std::string& path, const std::string& contents) {
  const auto target = FollowTrustedLinks(path);
  if (!target) return target.error();
  struct stat old;
  const bool exists = ::lstat(target->c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists) {
    if (int refused = MayReplace(*target, old)) return refused;
  }
  RemoveLeftoversOf(*target);
  return ReplaceThroughTemporary(*target, exists ? &old : nullptr, contents);
}

}  // namespace corvane::platform::real
