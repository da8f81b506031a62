/*
 * Inspects a program file for what running it would grant. stat supplies existence, owner and the
 * setuid bit, access supplies executability, and the security.capability extended attribute is
 * decoded by hand into a permitted mask and an effective flag. GrantsCapability judges one
 * capability from that record. WhyGrantsAreIgnored checks this process and the file's mount for
 * the conditions under which the kernel disregards such grants.
 */
#include "privilege/file_grants.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

namespace corvane::privilege {
namespace {

// The security.capability attribute as the kernel stores it (little endian,
// revision 2 or 3; revision 3 adds the owner of a user namespace's root).
void ReadFileCapability(const std::string& path, FileGrants& grants) {
  // Sized for the larger revision 3 form; a shorter revision 2 attribute leaves the tail zero.
  unsigned char raw[sizeof(vfs_ns_cap_data)]{};
  const ssize_t size = getxattr(path.c_str(), "security.capability", raw, sizeof raw);
  // A missing attribute (getxattr returns -1) or one shorter than revision 2 leaves the capability
  // fields at zero.
  if (size < static_cast<ssize_t>(XATTR_CAPS_SZ_2)) return;
  // Decodes little endian whatever the host order: bytes 01 00 00 00 give 1.
  auto word = [&](std::size_t at) {
    return std::uint32_t{raw[at]} | std::uint32_t{raw[at + 1]} << 8 |
           std::uint32_t{raw[at + 2]} << 16 | std::uint32_t{raw[at + 3]} << 24;
  };
  const std::uint32_t magic = word(0);
  const std::uint32_t revision = magic & VFS_CAP_REVISION_MASK;
  // Revision 1 attributes, which hold only 32 bits, are left unread.
  if (revision != VFS_CAP_REVISION_2 && revision != VFS_CAP_REVISION_3) return;
  // Then permitted and inheritable words for the low 32, then for the high 32.
  grants.fileCapabilities = std::uint64_t{word(4)} | std::uint64_t{word(12)} << 32;
  grants.capabilitiesEffective = (magic & VFS_CAP_FLAGS_EFFECTIVE) != 0;
}

}  // namespace

FileGrants ReadFileGrants(const std::string& path) {
  FileGrants grants;
  struct stat info{};
  // Directories and other non-regular files are reported as not existing.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return grants;
  grants.exists = true;
  grants.executable = access(path.c_str(), X_OK) == 0;
  // A setuid bit on a file owned by anyone but root is not counted.
  grants.setuidRoot = info.st_uid == 0 && (info.st_mode & S_ISUID);
  ReadFileCapability(path, grants);
  return grants;
}

bool GrantsCapability(const FileGrants& grants, int capability) {
  if (grants.setuidRoot) return true;
  // Example: capability 13 needs bit 0x2000 of the mask together with the effective flag; without
  // that flag the capability would be permitted but not effective.
  return grants.capabilitiesEffective &&
         (grants.fileCapabilities & (std::uint64_t{1} << capability)) != 0;
}

std::string WhyGrantsAreIgnored(const std::string& path, int capability) {
  // PR_GET_NO_NEW_PRIVS returns 1 when the flag is set.
  if (prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1) {
    return "this process runs with no_new_privs, under which programs gain no privilege";
  }
  // PR_CAPBSET_READ returns 0 when the capability is absent; an error (-1) is not reported as a
  // lack.
  if (prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 0) {
    return "this process's capability bounding set lacks the capability";
  }
  struct statvfs fs{};
  // A failing statvfs is not given as a reason.
  if (statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_NOSUID)) {
    return "its file system is mounted nosuid, which ignores file capabilities and setuid";
  }
  return {};
}

}  // namespace corvane::privilege
