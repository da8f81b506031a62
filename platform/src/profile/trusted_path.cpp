#include "profile/trusted_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace corvane::platform::real {
namespace {

// As many links in a row as the kernel follows before it gives up.
constexpr int kMostLinksInARow = 40;

bool FolderOthersCanWrite(const std::string& folder) {
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) return true;  // unknown: assume the worst
  return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool MayFollow(const struct stat& link, const std::string& folder) {
  if (link.st_uid == ::geteuid() || link.st_uid == 0) return true;
  return !FolderOthersCanWrite(folder);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_uid == b.st_uid;
}

// The text of the link at `path`, provided it is still the link that was
// judged: a link swapped in meanwhile is not followed.
ErrnoOr<std::string> ReadJudgedLink(const std::string& path, const struct stat& judged) {
  std::vector<char> text(static_cast<std::size_t>(judged.st_size) + 2);
  const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
  struct stat again;
  if (length < 0 || static_cast<std::size_t>(length) >= text.size() - 1 ||
      ::lstat(path.c_str(), &again) != 0 || !SameFile(judged, again)) {
    return ErrnoOr<std::string>::Failure(EACCES);
  }
  return std::string(text.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

ErrnoOr<std::string> FollowTrustedLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMostLinksInARow; ++hop) {
    struct stat link;
    if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return current;
    const std::string folder = DirectoryOf(current);
    if (!MayFollow(link, folder)) return ErrnoOr<std::string>::Failure(EACCES);
    auto target = ReadJudgedLink(current, link);
    if (!target) return target;
    current = !target->empty() && target->front() == '/' ? *target : folder + "/" + *target;
  }
  return ErrnoOr<std::string>::Failure(ELOOP);
}

}  // namespace corvane::platform::real
