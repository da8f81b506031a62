// Keeping a user's copy of the administrator's settings template up to date
// while the user has not changed it.
#pragma once
#include <filesystem>
#include <string>

namespace corvane::platform::settings {

// In the folder open as `folder`: current.cfg is made from the template when
// missing, and replaced by the template's new text when it still holds
// exactly the text last copied (kept in the template record). Any other
// current.cfg, a symbolic link among them, is the user's and stays as it is.
// Empty on success (nothing to do included), else why not.
std::string FollowTemplate(int folder, const std::filesystem::path& settingsTemplate);

}  // namespace corvane::platform::settings
