/*
 * Finds installation folders relative to the running program. ProgramFile reads /proc/self/exe,
 * and InstalledPath climbs from the program's folder to the prefix, then appends a configured
 * folder and a subpath. GrantCommand picks the command that restores a helper's capability.
 */
#include "install_layout/install_layout.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "install_dirs.h"

namespace corvane::layout {
namespace {

const char* DirBelowPrefix(InstallDir dir) {
  switch (dir) {
    case InstallDir::Libexec:
      return configured::kLibexecDir;
    case InstallDir::Modules:
      return configured::kModuleDir;
    case InstallDir::Data:
      return configured::kDataDir;
    case InstallDir::Doc:
      return configured::kDocDir;
  }
  return "";
}

}  // namespace

std::string ProgramFile(int* error) {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) {
      if (error) *error = errno;
      return {};
    }
    // readlink adds no terminator and silently truncates, so a result that fills the buffer is
    // retried at twice the size: 256, then 512.
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

std::string InstalledPath(InstallDir dir, std::string_view below, int* error) {
  const std::string program = ProgramFile(error);
  if (program.empty()) return {};
  std::string path = program.substr(0, program.find_last_of('/') + 1);
  path += configured::kBinToPrefix;
  path += '/';
  path += DirBelowPrefix(dir);
  // An empty subpath adds no trailing slash.
  if (!below.empty()) (path += '/') += below;
  // The program's own path has its links resolved, so "bin/.." is the prefix.
  return std::filesystem::path(path).lexically_normal().string();
}

std::string GrantCommand(const std::string& helper, std::string_view capability) {
  constexpr std::string_view kPackageHelpers = "/usr/libexec/corvane/";
  if (helper.starts_with(kPackageHelpers) && access("/var/lib/dpkg/info/corvane.list", F_OK) == 0)
    return "dpkg-reconfigure corvane";
  // For example, helper /opt/x/h with "cap_net_raw" gives "setcap cap_net_raw+ep /opt/x/h".
  return "setcap " + std::string(capability) + "+ep " + helper;
}

}  // namespace corvane::layout
