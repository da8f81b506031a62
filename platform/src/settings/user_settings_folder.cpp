// The program's start in the user's settings folder.
#include "platform/user_settings_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/template_follow.h"
#include "settings/trusted_folder.h"

namespace corvane::platform {

SettingsFolderPlaces SettingsFolderPlaces::FromProcess() {
  SettingsFolderPlaces places;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') {
    places.dataHome = dataHome;
    return places;
  }
  std::filesystem::path home;
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
    home = env;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    home = entry->pw_dir;
  }
  if (!home.empty()) places.dataHome = home / ".local" / "share";
  return places;
}

std::string EnterUserSettingsFolder(const SettingsFolderPlaces& places) {
  if (places.dataHome.empty()) return "no home folder is known (neither XDG_DATA_HOME nor HOME is set)";
  std::string why;
  const int folder = settings::OpenOwnFolder(places.dataHome / "corvane", why);
  if (folder < 0) return why;
  // A template that cannot be followed leaves the user's file as it was;
  // that is no reason to refuse the start, only to say so.
  const std::string templateProblem = settings::FollowTemplate(folder, places.settingsTemplate);
  if (!templateProblem.empty())
    std::fprintf(stderr, "corvane: %s: %s\n", (places.dataHome / "corvane").c_str(), templateProblem.c_str());
  if (::fchdir(folder) != 0) why = (places.dataHome / "corvane").string() + ": " + std::strerror(errno);
  ::close(folder);
  return why;
}

}  // namespace corvane::platform
