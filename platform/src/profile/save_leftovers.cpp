/*
 * Names the temporary file a save writes beside its target, and removes such files left by saves
 * whose process has died. Each name carries the writer's process id and a per-process counter.
 * RemoveLeftoversOf parses the id back out and checks that the process is gone before unlinking.
 * Both sides build names with PrefixFor, so they agree on the shape.
 */
#include "profile/save_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

#include "profile/trusted_path.h"

namespace corvane::platform::real {
namespace {

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The leading dot hides the file, and the target's base name keeps the temporaries of different
// files in one folder apart.
std::string PrefixFor(const std::string& target) { return "." + BaseNameOf(target) + ".new-"; }

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The writer's process id in a temporary name of ours ("PREFIX" PID "-" N),
// or nothing for any other name.
std::optional<pid_t> WriterOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || !AllDigits(name.substr(0, dash)) ||
      !AllDigits(name.substr(dash + 1))) {
    return std::nullopt;
  }
  pid_t pid = 0;
  // from_chars fails on an id too large for pid_t. An id of 0 or below is refused, as kill would
  // treat it as a process group.
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc() || pid <= 0) return std::nullopt;
  return pid;
}

// Signal 0 only probes for the process. Any error other than ESRCH, such as EPERM for another
// user's process, still means it exists. This process's own id counts as running, since one of its
// saves may be in progress.
bool StillRuns(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

std::string TemporaryNameFor(const std::string& target) {
  // The atomic counter keeps two threads of one process from choosing the same name.
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = target.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  return directory + PrefixFor(target) + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

void RemoveLeftoversOf(const std::string& target) {
  DIR* folder = ::opendir(DirectoryOf(target).c_str());
  if (folder == nullptr) return;
  const std::string prefix = PrefixFor(target);
  while (const dirent* entry = ::readdir(folder)) {
    const auto writer = WriterOf(entry->d_name, prefix);
    if (!writer || StillRuns(*writer)) continue;
    struct stat info;
    // The entry itself is examined without following links. Links, folders and files owned by
    // another user are left alone even when their names match.
    if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

}  // namespace corvane::platform::real
