// The two system files that make a device reachable: its entry in the
// system phonebook, and the launcher's settings template that names the
// entry and the device's address and pages. A run edits the entry it names
// (a second run never adds another) and keeps every other line of both.
#pragma once
#include <string>

namespace corvane::setup {

struct DeviceSettings {
  std::string entry = "Device";
  std::string port;
  unsigned speed = 0;
  std::string local;
  std::string device;
};

struct SystemFiles {
  std::string phonebook = "/etc/corvane/phonebook.ini";
  std::string settingsTemplate = "/etc/corvane/current.cfg";
};

// The files' new texts from their current ones.
std::string PhonebookWithEntry(const std::string& text, const DeviceSettings& settings);
std::string TemplateWithDevice(const std::string& text, const DeviceSettings& settings);

// Replaces both files, each atomically, and only once the new phonebook has
// passed the check the privileged link applies to the system phonebook: the
// file and its folders root's alone, the entry well-formed and as meant.
// "" or a sentence saying what failed. Both new files are written and
// checked before either is renamed, so a refusal or a full disk leaves both
// as they were.
std::string WriteDeviceFiles(const DeviceSettings& settings, const SystemFiles& files = {});

}  // namespace corvane::setup
