// The desktop's directories from the XDG base-directory variables, with the
// defaults the XDG documents give when a variable is unset or unusable.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/desktop_browser.h"

namespace corvane::platform {
namespace {

using std::filesystem::path;

// An unset variable and one set to the empty string both come back empty, so every caller treats
// them alike as unset.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// HOME wins when it is non-empty; otherwise the home directory from the password entry of the real
// user ID is used, and "/" only when both fail.
path HomeDirectory() {
  const std::string home = Variable("HOME");
  if (!home.empty()) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return "/";
}

// Relative entries are ignored, as the base-directory rules require.
std::vector<path> AbsoluteEntries(const std::string& list) {
  std::vector<path> entries;
  std::string_view rest = list;
  // Fields are split at each ':'; an empty field becomes an empty, relative path and is dropped
  // like any other relative one. For example, "/usr/share::share:/opt" gives {/usr/share, /opt}.
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const path entry(std::string(rest.substr(0, colon)));
    if (entry.is_absolute()) entries.push_back(entry);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return entries;
}

// A relative or empty value falls back: XDG_CONFIG_HOME="cfg" yields home/.config.
path DirectoryOr(const char* variable, const path& fallback) {
  const path value(Variable(variable));
  return value.is_absolute() ? value : fallback;
}

// The fallback is used only when no absolute entry survives, so a list holding only relative
// entries counts as unset. The fallback string is split by the same rule.
std::vector<path> DirectoriesOr(const char* variable, const std::string& fallback) {
  auto entries = AbsoluteEntries(Variable(variable));
  return entries.empty() ? AbsoluteEntries(fallback) : entries;
}

// No absoluteness test applies to these names, but empty fields are skipped: "GNOME::Unity:" gives
// {"GNOME", "Unity"}.
std::vector<std::string> Desktops(const std::string& list) {
  std::vector<std::string> names;
  std::string_view rest = list;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    if (colon != 0) names.emplace_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return names;
}

}  // namespace

// The home directory is looked up once and feeds both home-relative defaults. PATH goes through
// the same absolute-only rule, so a relative entry such as "." is never searched.
DesktopEnvironment DesktopEnvironment::FromProcess() {
  const path home = HomeDirectory();
  DesktopEnvironment desktop;
  desktop.configHome = DirectoryOr("XDG_CONFIG_HOME", home / ".config");
  desktop.configDirs = DirectoriesOr("XDG_CONFIG_DIRS", "/etc/xdg");
  desktop.dataHome = DirectoryOr("XDG_DATA_HOME", home / ".local" / "share");
  desktop.dataDirs = DirectoriesOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  desktop.currentDesktops = Desktops(Variable("XDG_CURRENT_DESKTOP"));
  desktop.programSearchPath = DirectoriesOr("PATH", "/usr/local/bin:/usr/bin:/bin");
  return desktop;
}

}  // namespace corvane::platform
