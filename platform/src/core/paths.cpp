#include "platform/paths.h"

#include <string>

#include "win32/kernel.h"

namespace corvane::platform {
namespace {

// The current directory as GetCurrentDirectoryA hands it to the programs,
// whose paths are built from it.
std::string CurrentDirectory() {
  std::string directory(256, '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  if (length >= directory.size()) {
    directory.resize(length);
    length = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  }
  directory.resize(length < directory.size() ? length : 0);
  return directory;
}

}  // namespace

std::string ToLinuxPath(std::string_view windowsPath, std::string_view currentDirectory) {
  std::size_t kept = 0;
  if (!currentDirectory.empty() && windowsPath.starts_with(currentDirectory) &&
      (windowsPath.size() == currentDirectory.size() || windowsPath[currentDirectory.size()] == '\\')) {
    kept = currentDirectory.size();
  }
  std::string path(windowsPath);
  for (std::size_t i = kept; i < path.size(); ++i) {
    if (path[i] == '\\') path[i] = '/';
  }
  return path;
}

std::string ToLinuxPath(const char* windowsPath) {
  const std::string_view path = windowsPath ? windowsPath : "";
  // Only a path with a backslash has anything to convert.
  if (path.find('\\') == std::string_view::npos) return std::string(path);
  return ToLinuxPath(path, CurrentDirectory());
}

}  // namespace corvane::platform
