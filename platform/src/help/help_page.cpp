#include "help_page.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "install_layout/install_layout.h"
#include "process/command_line.h"
#include "win32/registry.h"

namespace corvane::platform::real {
namespace {

constexpr char kPagesFolder[] = "corvane/help/";

bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "dir/Install.HLP" gives "install": help file names are matched without
// regard to case, as Windows matches file names.
std::string PageStem(const std::string& helpFile) {
  std::string stem = helpFile.substr(helpFile.find_last_of('/') + 1);
  const std::size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos) stem.resize(dot);
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return stem;
}

// A key's default value, at most 255 characters, as the programs read it.
std::string DefaultValue(HKEY root, const char* subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char text[256] = "";
  DWORD size = sizeof text;
  const LONG read = RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  text[sizeof text - 1] = '\0';
  return read == ERROR_SUCCESS ? text : "";
}

}  // namespace

std::string FindHelpPage(const std::string& helpFile) {
  const std::string stem = PageStem(helpFile);
  if (stem.empty()) return {};
  const std::string page =
      corvane::layout::InstalledPath(corvane::layout::InstallDir::Data, kPagesFolder + stem + ".html");
  if (page.empty() || !IsFile(page)) return {};
  // Without the "bin/.." on the way, as a person would read it in the browser.
  char* resolved = ::realpath(page.c_str(), nullptr);
  const std::string path = resolved ? resolved : page;
  std::free(resolved);
  return path;
}

std::vector<std::string> BrowserCommandFor(const std::string& url) {
  const std::string htmlClass = DefaultValue(HKEY_CLASSES_ROOT, ".html");
  if (htmlClass.empty()) return {};
  std::string command = DefaultValue(HKEY_CLASSES_ROOT, (htmlClass + "\\shell\\open\\command").c_str());
  if (command.empty()) return {};
  // The URL takes the place of "%1"; a command without one gets it appended.
  // FileUrl leaves no blank or quote in it, so it stays one argument.
  const std::size_t placeholder = command.find("%1");
  if (placeholder == std::string::npos) command += " \"" + url + "\"";
  else command.replace(placeholder, 2, url);
  return SplitCommandLine(command);
}

std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

}  // namespace corvane::platform::real
