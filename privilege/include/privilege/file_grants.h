// What executing a program file grants beyond the caller's own rights: the
// file capabilities of its security.capability attribute and a setuid-root
// bit, and whether the kernel would honour them for this process.
#pragma once
#include <cstdint>
#include <string>

namespace corvane::privilege {

struct FileGrants {
  bool exists = false;
  bool executable = false;          // by this process's user (access X_OK)
  bool setuidRoot = false;          // owned by root with the setuid bit
  std::uint64_t fileCapabilities = 0;  // permitted set of the file capability
  bool capabilitiesEffective = false;  // the file capability's effective flag (+ep)
};

FileGrants ReadFileGrants(const std::string& path);

// True when running `path` gives the new process `capability`: a file
// capability with the effective flag, or setuid root.
bool GrantsCapability(const FileGrants& grants, int capability);

// Why the kernel would not honour a file's grants for a program this process
// starts (no_new_privs is set, the bounding set lacks `capability`, the file
// lies on a nosuid mount), or "" when it would.
std::string WhyGrantsAreIgnored(const std::string& path, int capability);

}  // namespace corvane::privilege
