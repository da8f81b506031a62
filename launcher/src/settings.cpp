/*
 * Every path goes through CurrentDirectory, so a change of current directory moves where all later
 * reads and writes go.
 */
#include "launcher/settings.h"

#include <vector>

#include "win32/kernel.h"

namespace {

constexpr DWORD kTextBuffer = 256;

// The directory may be longer than the 256-byte buffer: ask again with the
// size the service says it needs.
CString CurrentDirectory() {
  std::vector<char> buffer(kTextBuffer, '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  // On success the length leaves out the terminator and is below the buffer's size; a larger value
  // is the size needed, terminator included.
  if (length >= buffer.size()) {
    buffer.assign(length + 1, '\0');
    length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    // The directory grew between the two calls: the path comes back empty, so the files resolve to
    // "\current.cfg" and "\corvLink.url".
    if (length >= buffer.size()) return CString();
  }
  return CString(buffer.data());
}

CString InCurrentDirectory(const char* fileName) {
  CString path = CurrentDirectory();
  path += fileName;
  return path;
}

}  // namespace

CString SettingsFilePath() { return InCurrentDirectory("\\current.cfg"); }

CString ShortcutFilePath() { return InCurrentDirectory("\\corvLink.url"); }

CString SettingsFolder() { return CurrentDirectory(); }

CString ReadSetting(const char* key) {
  char value[kTextBuffer] = "";
  GetPrivateProfileStringA(kSettingsSection, key, nullptr, value, kTextBuffer, SettingsFilePath());
  return CString(value);
}
