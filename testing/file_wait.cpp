#include "file_wait.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane::testing {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Notices of names appearing in one folder; without inotify (a limit on
// watches, say) the waits below fall back to looking again every few ms.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Returns when a name appeared in the folder or `timeoutMs` passed.
  void WaitForChange(int timeoutMs) const {
    pollfd ready{fd_, POLLIN, 0};
    if (fd_ < 0) {
      poll(nullptr, 0, std::min(timeoutMs, 5));
      return;
    }
    if (poll(&ready, 1, timeoutMs) > 0) {
      char events[4096];
      while (read(fd_, events, sizeof events) > 0) {
      }
    }
  }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> WaitForFile(const std::string& path, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const FolderWatch watch(folder.empty() ? "." : folder);
  while (!std::filesystem::exists(path)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    watch.WaitForChange(static_cast<int>(left.count()));
  }
  return ReadWhole(path);
}

}  // namespace corvane::testing
