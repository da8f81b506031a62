/*
 * Reads a whole regular file into memory with a size limit, turning every failure into an errno.
 * ReadOnlyFile owns the descriptor, so each early return closes it. The file type and size are
 * checked on the open descriptor with fstat, so the checks apply to the very file that is then
 * read in 8 KiB chunks.
 */
#include "registry/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvane::platform::registry {
namespace {

// Closes its descriptor on destruction; copying is deleted so it is never closed twice.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ErrnoOr<std::string> ReadSmallFile(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO planted under the name never holds the reader up.
  ReadOnlyFile file(path);
  if (file.fd() < 0) return ErrnoOr<std::string>::Failure(errno);
  struct stat info;
  if (::fstat(file.fd(), &info) != 0) return ErrnoOr<std::string>::Failure(errno);
  // A directory reports EISDIR, while FIFOs, sockets and devices report EINVAL.
  if (!S_ISREG(info.st_mode)) return ErrnoOr<std::string>::Failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  if (static_cast<std::uintmax_t>(info.st_size) > kLargestReadableFile)
    return ErrnoOr<std::string>::Failure(EFBIG);
  std::string content;
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(file.fd(), chunk, sizeof chunk);
    // A read interrupted by a signal is retried, not reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoOr<std::string>::Failure(errno);
    // A zero-byte read is end of file; an empty file gives an empty string.
    if (n == 0) return content;
    // The file may have grown since its size was taken: the limit holds still.
    if (content.size() + static_cast<std::size_t>(n) > kLargestReadableFile)
      return ErrnoOr<std::string>::Failure(EFBIG);
    content.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace corvane::platform::registry
