/*
 * Builds the ordered mimeapps.list paths from a DesktopEnvironment and parses one list's [Default
 * Applications] entry into desktop-file IDs. Callers read each listed path's text and hand it to
 * DefaultApplications; the paths are not checked for existence here.
 */
#include "registry/desktop/mime_defaults.h"

#include <algorithm>

#include "registry/desktop/key_file.h"

namespace corvane::platform::desktop {
namespace {

using std::filesystem::path;

// Only ASCII A–Z is lowered, independent of the locale; every other byte passes through unchanged.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  });
  return text;
}

// With current desktops {"GNOME", "ubuntu"} and directory /etc/xdg, this appends
// /etc/xdg/gnome-mimeapps.list, then /etc/xdg/ubuntu-mimeapps.list, then /etc/xdg/mimeapps.list.
void AddListsOf(const path& directory, const DesktopEnvironment& desktop,
                std::vector<path>& lists) {
  for (const std::string& name : desktop.currentDesktops) {
    lists.push_back(directory / (Lower(name) + "-mimeapps.list"));
  }
  lists.push_back(directory / "mimeapps.list");
}

}  // namespace

// Config directories come before the data applications directories, and in each kind the user's
// directory comes before the system ones, in their variable order.
std::vector<path> MimeAppsLists(const DesktopEnvironment& desktop) {
  std::vector<path> lists;
  AddListsOf(desktop.configHome, desktop, lists);
  for (const path& directory : desktop.configDirs) AddListsOf(directory, desktop, lists);
  AddListsOf(desktop.dataHome / "applications", desktop, lists);
  for (const path& directory : desktop.dataDirs) {
    AddListsOf(directory / "applications", desktop, lists);
  }
  return lists;
}

std::vector<std::string> DefaultApplications(std::string_view listText, std::string_view mimeType) {
  // MIME types are names without regard to case; desktop IDs are file names.
  const auto value = KeyFileValue(listText, "Default Applications", mimeType, KeyCase::Ignored);
  std::vector<std::string> ids;
  // A missing key leaves rest empty, so the result is an empty list.
  std::string_view rest = value ? std::string_view(*value) : std::string_view();
  // Blank IDs are dropped: "firefox.desktop; ;chromium.desktop;" gives {"firefox.desktop",
  // "chromium.desktop"}.
  while (!rest.empty()) {
    const auto semicolon = rest.find(';');
    std::string_view id = rest.substr(0, semicolon);
    while (!id.empty() && (id.front() == ' ' || id.front() == '\t')) id.remove_prefix(1);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.remove_suffix(1);
    if (!id.empty()) ids.emplace_back(id);
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return ids;
}

}  // namespace corvane::platform::desktop
