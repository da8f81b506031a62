#include "stderr_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace corvane::ui::terminal {
namespace {

// Writes all of `size` bytes, through interruptions.
void WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, static_cast<size_t>(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= written;
  }
}

}  // namespace

StderrCapture::StderrCapture() {
  // A file, not a pipe: nobody reads while the windows are up, and a
  // connection process started meanwhile keeps the descriptor after we are
  // gone; writes to a file never block and never fail for want of a reader.
  // Appending, so the writes of several processes do not overwrite each other.
  capture_ = memfd_create("corvane-stderr", MFD_CLOEXEC);
  if (capture_ < 0) return;
  const int flags = fcntl(capture_, F_GETFL);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (flags < 0 || fcntl(capture_, F_SETFL, flags | O_APPEND) != 0 || saved_ < 0) {
    Release();
    return;
  }
  std::fflush(stderr);
  dup2(capture_, STDERR_FILENO);  // the copy at 2 is inherited by what we start
}

StderrCapture::~StderrCapture() { Release(); }

void StderrCapture::Release() {
  if (saved_ >= 0) {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    if (capture_ >= 0) {
      char buffer[4096];
      off_t at = 0;
      for (ssize_t n; (n = pread(capture_, buffer, sizeof buffer, at)) > 0; at += n)
        WriteAll(STDERR_FILENO, buffer, n);
    }
  }
  if (capture_ >= 0) {
    close(capture_);
    capture_ = -1;
  }
}

}  // namespace corvane::ui::terminal
