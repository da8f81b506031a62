// The user's own folder for a program's settings, $XDG_DATA_HOME/corvane
// (~/.local/share/corvane by default): the one place dialgate keeps
// current.cfg, whether it was started from a shell or from the menu. The
// folder's current.cfg starts as a copy of the administrator's template and
// follows the template for as long as the user has not changed it.
#pragma once
#include <filesystem>
#include <string>

namespace corvane::platform {

struct SettingsFolderPlaces {
  std::filesystem::path dataHome;  // absolute; the folder is dataHome/corvane
  std::filesystem::path settingsTemplate = "/etc/corvane/current.cfg";

  // XDG_DATA_HOME when it is absolute (the base directory rule), else
  // ~/.local/share with HOME or, without it, the user's home from passwd.
  // Empty dataHome when neither is known.
  static SettingsFolderPlaces FromProcess();
};

// The settings file and the record of the template's text last copied into it.
inline constexpr const char* kSettingsFileName = "current.cfg";
inline constexpr const char* kTemplateRecordName = ".current.cfg.template";

// Makes the folder (mode 0700) where it is missing, brings current.cfg up to
// date with the template, and makes the folder the process's working
// directory. Symbolic links on the way are followed only when they belong to
// this user or to root, and the folder must be this user's and writable by
// no one else. Empty on success, else why not.
std::string EnterUserSettingsFolder(const SettingsFolderPlaces& places);

}  // namespace corvane::platform
