/*
 * Lists the registry files to load: the system-wide one first, then the user's, which is left out
 * when no config home is given.
 */
#include "platform/hive_registry.h"

namespace corvane::platform {

std::vector<std::filesystem::path> StandardHiveFiles(const std::filesystem::path& userConfigHome) {
  std::vector<std::filesystem::path> files{"/etc/corvane/registry.reg"};
  if (!userConfigHome.empty()) files.push_back(userConfigHome / "corvane" / "registry.reg");
  return files;
}

}  // namespace corvane::platform
