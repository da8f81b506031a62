#include "trusted_phonebook.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>

#include "win32/ras.h"

namespace corvane::dialup {
namespace {

Lookup Refused(const std::string& why) {
  return {std::nullopt, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, why};
}

// The kernel's form of a POSIX access ACL: a version word, then entries of
// a tag, permission bits and a user or group id, all little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kAclUser = 0x02, kAclGroupObject = 0x04, kAclGroup = 0x08, kAclOther = 0x20;
constexpr std::uint16_t kAclWrite = 0x02;

std::uint32_t LittleEndian(const unsigned char* bytes, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// Who an access ACL lets write, beyond root. With an ACL the group bits of
// the mode are only its mask, so the mode alone cannot tell; the mask is
// ignored here, which errs on the side of refusing.
std::string AclGrantsWrite(const std::string& path, const std::string& acl, gid_t group) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(acl.data());
  if (acl.size() < 4 || (acl.size() - 4) % 8 != 0 || LittleEndian(bytes, 4) != kAclVersion)
    return path + " has an access ACL that cannot be read";
  for (std::size_t at = 4; at < acl.size(); at += 8) {
    const auto tag = static_cast<std::uint16_t>(LittleEndian(bytes + at, 2));
    const bool write = LittleEndian(bytes + at + 2, 2) & kAclWrite;
    const std::uint32_t id = LittleEndian(bytes + at + 4, 4);
    if (!write) continue;
    if ((tag == kAclUser || tag == kAclGroup) && id != 0)
      return path + " has an access ACL that lets " + (tag == kAclUser ? "user " : "group ") +
             std::to_string(id) + " write it";
    if (tag == kAclGroupObject && group != 0) return path + " is writable by its group";
    if (tag == kAclOther) return path + " is writable by every user";
  }
  return {};
}

// The access ACL of `path` (or of `fd` when it is open), empty when it has
// none. Files without an ACL, and file systems without ACLs, say ENODATA or
// ENOTSUP; any other failure to read it is a refusal.
std::string AclProblem(const std::string& path, int fd, gid_t group) {
  char buffer[4096];
  const ssize_t n = fd >= 0 ? fgetxattr(fd, "system.posix_acl_access", buffer, sizeof buffer)
                            : lgetxattr(path.c_str(), "system.posix_acl_access", buffer, sizeof buffer);
  if (n < 0) {
    if (errno == ENODATA || errno == ENOTSUP) return {};
    return path + ": cannot read its access ACL: " + std::strerror(errno);
  }
  return AclGrantsWrite(path, std::string(buffer, static_cast<std::size_t>(n)), group);
}

// Root's, and writable by no one else: group write only for root's group,
// and no access ACL that lets anyone else write.
std::string Untrusted(const std::string& path, const struct stat& st, int fd = -1) {
  if (st.st_uid != 0) return path + " is not owned by root";
  if (st.st_mode & S_IWOTH) return path + " is writable by every user";
  if ((st.st_mode & S_IWGRP) && st.st_gid != 0) return path + " is writable by its group";
  return AclProblem(path, fd, st.st_gid);
}

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

std::deque<std::string> Names(const std::string& path) {
  std::deque<std::string> names;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) names.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return names;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Parent(const std::string& folder) {
  std::size_t slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::string FolderProblem(const std::string& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return folder + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  // The sticky bit of /tmp does not make a root-owned folder safe here.
  return Untrusted(folder, st);
}

// Walks `path` from / one name at a time, as the kernel would, and checks
// each folder on the way: whoever may write one of them could swap the file
// for one of their own. A symbolic link met on the way (/etc/corvane ->
// /opt/corvane-etc, say) is followed when root owns it; it lies in a folder
// already found trusted, so no one else can change where it points, and
// its target is walked the same way. `real` is then the file's path with no
// link left in it, to be opened without following any.
std::string ResolveTrusted(const std::string& path, std::string& real) {
  if (!path.starts_with("/")) return path + " is not an absolute path";
  if (auto why = FolderProblem("/"); !why.empty()) return why;
  std::deque<std::string> rest = Names(path);
  std::string folder = "/";
  int links = 0;
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      folder = Parent(folder);
      continue;
    }
    const std::string next = Join(folder, name);
    struct stat st {};
    if (lstat(next.c_str(), &st) != 0) return next + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) {
      if (st.st_uid != 0) return next + " is a symbolic link that is not owned by root";
      if (++links > kMostLinks) return path + ": " + std::strerror(ELOOP);
      char target[PATH_MAX];
      const ssize_t n = readlink(next.c_str(), target, sizeof target);
      if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) return next + ": cannot read the link";
      const std::string to(target, static_cast<std::size_t>(n));
      std::deque<std::string> names = Names(to);
      rest.insert(rest.begin(), names.begin(), names.end());
      if (to.starts_with("/")) folder = "/";
      continue;
    }
    if (rest.empty()) {
      real = next;  // the file itself, checked once it is open
      return {};
    }
    if (auto why = FolderProblem(next); !why.empty()) return why;
    folder = next;
  }
  return path + " names a folder, not a file";
}

}  // namespace

Lookup FindEntryInTrustedPhonebook(const std::string& name, const std::string& path) {
  const std::string advice = "; a program with more privilege than you takes entries only from " +
                             path + ", owned by root and writable by nobody else";
  std::string real;
  if (auto why = ResolveTrusted(path, real); !why.empty()) return Refused(why + advice);
  // Opened without following links, then checked through the descriptor:
  // what is read is what was checked. It is read with the caller's rights,
  // so a book of mode 0640 keeps its dialogue's secrets to one group.
  int fd = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == EACCES) return Refused(UnreadablePhonebookProblem(real));
  if (fd < 0) return Refused(real + ": " + std::strerror(errno) + advice);
  struct stat st {};
  std::string text;
  std::string why;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = real + " is not a regular file";
  } else if (why = Untrusted(real, st, fd); why.empty()) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    if (n < 0) why = real + ": " + std::strerror(errno);
  }
  close(fd);
  if (!why.empty()) return Refused(why + advice);
  Lookup found = FindEntryInText(name, text);
  if (found.missing)
    found.problem = "no entry is named '" + name + "' in " + path + advice;
  return found;
}

}  // namespace corvane::dialup
