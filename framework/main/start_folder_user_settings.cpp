// The program works in the user's settings folder, so its settings are the
// same file however it was started.
#include "platform/user_settings_folder.h"
#include "start_folder.h"

namespace corvane::framework {

std::string EnterStartFolder() {
  return corvane::platform::EnterUserSettingsFolder(corvane::platform::SettingsFolderPlaces::FromProcess());
}

}  // namespace corvane::framework
