#include "settings/template_follow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/user_settings_folder.h"

namespace corvane::platform::settings {
namespace {

// A settings file is a few hundred bytes; a larger one is no template.
constexpr off_t kLargestSettingsFile = 1024 * 1024;

// The text of a regular file, none when it is missing, not a regular file, a
// symbolic link (when `noFollow`) or too large to be settings.
std::optional<std::string> ReadText(int directory, const char* name, bool noFollow) {
  const int fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0));
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestSettingsFile) {
    text.emplace();
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<std::size_t>(n));
    if (n < 0) text.reset();
  }
  ::close(fd);
  return text;
}

bool NameTaken(int directory, const char* name) {
  struct stat st {};
  return ::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Writes `text` to `name` in the directory as a whole: a temporary file,
// flushed to disk, then renamed over `name` (or, with `onlyIfMissing`, linked
// in where nothing has that name yet, so a file made meanwhile is kept).
std::string WriteWhole(int directory, const char* name, const std::string& text, bool onlyIfMissing) {
  const std::string temporary = std::string(".") + name + ".copy-" + std::to_string(::getpid());
  const int fd = ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::string("cannot write ") + name + ": " + std::strerror(errno);
  bool written = true;
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  const int error = written ? (::fsync(fd) == 0 ? 0 : errno) : errno;
  ::close(fd);
  int moved = -1;
  if (error == 0) {
    moved = onlyIfMissing ? ::linkat(directory, temporary.c_str(), directory, name, 0)
                          : ::renameat(directory, temporary.c_str(), directory, name);
  }
  const int moveError = errno;
  ::unlinkat(directory, temporary.c_str(), 0);
  if (error != 0) return std::string("cannot write ") + name + ": " + std::strerror(error);
  if (moved != 0 && !(onlyIfMissing && moveError == EEXIST))
    return std::string("cannot write ") + name + ": " + std::strerror(moveError);
  return {};
}

}  // namespace

std::string FollowTemplate(int folder, const std::filesystem::path& settingsTemplate) {
  const auto wanted = ReadText(AT_FDCWD, settingsTemplate.c_str(), false);
  if (!wanted) return {};  // no template: the user's file is all there is
  const auto current = ReadText(folder, kSettingsFileName, true);
  const auto copied = ReadText(folder, kTemplateRecordName, true);
  if (!current) {
    if (NameTaken(folder, kSettingsFileName)) return {};  // a link or something else of the user's
    if (auto problem = WriteWhole(folder, kSettingsFileName, *wanted, true); !problem.empty()) return problem;
  } else if (*current != *wanted) {
    // The user changed the copy (or made the file): theirs. An unchanged copy
    // of an older template follows the new one.
    if (!copied || *current != *copied) return {};
    if (auto problem = WriteWhole(folder, kSettingsFileName, *wanted, false); !problem.empty()) return problem;
  }
  // The record comes last: a stop before it leaves current.cfg equal to the
  // template, which the next start records.
  if (copied != wanted) return WriteWhole(folder, kTemplateRecordName, *wanted, false);
  return {};
}

}  // namespace corvane::platform::settings
