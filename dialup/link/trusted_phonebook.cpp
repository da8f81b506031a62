#include "trusted_phonebook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win32/ras.h"

namespace corvane::dialup {
namespace {

Lookup Refused(const std::string& why) {
  return {std::nullopt, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, why};
}

// Root's, and writable by no one else: group write only for root's group.
std::string Untrusted(const std::string& path, const struct stat& st) {
  if (st.st_uid != 0) return path + " is not owned by root";
  if (st.st_mode & S_IWOTH) return path + " is writable by every user";
  if ((st.st_mode & S_IWGRP) && st.st_gid != 0) return path + " is writable by its group";
  return {};
}

// Each folder from / down to the file's own: whoever may write one of them
// could swap the file for one of their own.
std::string UntrustedFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    // The sticky bit of /tmp does not make a root-owned folder safe here.
    if (auto why = Untrusted(folder, st); !why.empty()) return why;
  }
  return {};
}

}  // namespace

Lookup FindEntryInTrustedPhonebook(const std::string& name, const std::string& path) {
  const std::string advice = "; a program with more privilege than you takes entries only from " +
                             path + ", owned by root and writable by nobody else";
  if (auto why = UntrustedFolders(path); !why.empty()) return Refused(why + advice);
  // Opened without following links, then checked through the descriptor:
  // what is read is what was checked.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Refused(path + ": " + std::strerror(errno) + advice);
  struct stat st {};
  std::string text;
  std::string why;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = path + " is not a regular file";
  } else if (why = Untrusted(path, st); why.empty()) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    if (n < 0) why = path + ": " + std::strerror(errno);
  }
  close(fd);
  if (!why.empty()) return Refused(why + advice);
  Lookup found = FindEntryInText(name, text);
  if (found.missing)
    found.problem = "no entry is named '" + name + "' in " + path + advice;
  return found;
}

}  // namespace corvane::dialup
