// The registry of this system: read-only hives written as .reg text files,
// in the format regedit exports and imports. A system hive and a per-user
// hive are applied in turn, as if both were imported one after the other.
#pragma once
#include <array>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_browser.h"
#include "platform/machine_facts.h"
#include "platform/no_case.h"
#include "platform/services.h"

namespace corvane::platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };
inline constexpr std::size_t kRegistryRootCount = 5;

struct RegKeyPath {
  RegistryRoot root = RegistryRoot::LocalMachine;
  std::vector<std::string> names;  // subkeys below the root, outermost first
  bool operator==(const RegKeyPath&) const = default;
};

struct RegData {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;  // as stored: a REG_SZ from "text" holds its terminator
  bool operator==(const RegData&) const = default;
};

// One change that a .reg file asks for, in file order.
struct RegEdit {
  enum class Action { CreateKey, DeleteKey, SetValue, DeleteValue };
  Action action = Action::CreateKey;
  RegKeyPath key;
  std::string valueName;  // empty: the key's default value ("@")
  RegData data;           // SetValue only
  bool operator==(const RegEdit&) const = default;
};

struct RegSkippedLine {
  int line = 0;  // 1-based, the first line of a continued value
  std::string reason;
};

struct RegScript {
  std::vector<RegEdit> edits;
  std::vector<RegSkippedLine> skipped;
};

// The deepest key below a root that a registry holds, as on Windows. A key
// line naming a deeper key cannot be read; nothing deeper is ever built.
inline constexpr std::size_t kDeepestRegistryKey = 512;

// Reads the bytes of a .reg file: REGEDIT4 (ANSI text) or version 5.00
// (UTF-16 with a byte-order mark, or plain 8-bit text). Text comes out as
// UTF-8, the encoding of everything else on this system, so a path read from
// the registry names the same file as the path in the desktop's files.
// A line that cannot be read is skipped and noted; the rest still counts. A
// file without a recognised header yields no edits at all, as regedit
// refuses to import it.
RegScript ParseRegFile(std::string_view fileBytes);

// The key tree that edits build. HKEY_CLASSES_ROOT is another name for
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes, as on Windows 95.
class RegistryHive {
 public:
  struct Key {
    std::map<std::string, std::unique_ptr<Key>, NoCaseLess> subkeys;
    std::map<std::string, RegData, NoCaseLess> values;
  };

  RegistryHive();
  void Apply(const RegScript& script);
  void SetValue(const RegKeyPath& key, const std::string& valueName, RegData data);
  void SetKey(const RegKeyPath& key) { Ensure(key); }
  const Key& Root(RegistryRoot root) const;
  const Key* Find(const RegKeyPath& key) const;

 private:
  Key& Ensure(const RegKeyPath& key);
  Key* FindMutable(const RegKeyPath& key);
  void EnsureClassesRoot();

  std::array<Key, kRegistryRootCount> roots_;
};

// The class that answers for .html when the hives leave it to the desktop.
inline constexpr const char* kDesktopBrowserClass = "CorvaneDesktopBrowser.html";

// Hive files in the order they apply: the system hive, then the user's.
std::vector<std::filesystem::path> StandardHiveFiles(const std::filesystem::path& userConfigHome);

// The keys of HKEY_LOCAL_MACHINE that the machine itself answers where no hive
// decides them, each present when its requirement is met.
inline constexpr const char* kSystemVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kDialUpKey =
    "System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider";
inline constexpr const char* kSlipKey =
    "System\\CurrentControlSet\\Services\\RemoteAccess\\Authentication\\SMM_Files\\SLIP";

// The registry service on hive files. The files are read once, on first use;
// a file that is missing or cannot be read counts as an empty hive. Where no
// hive defines HKEY_CLASSES_ROOT\.html and a desktop is given, .html and its
// class's shell\open\command answer with the desktop's default browser.
// Where a machine is given, the keys above that no hive decides (by defining
// the key, or by deleting it or a key above it) answer from the machine's facts.
class HiveRegistry final : public Registry {
 public:
  HiveRegistry(std::vector<std::filesystem::path> hiveFiles,
               std::optional<DesktopEnvironment> desktop,
               std::optional<MachinePlaces> machine = std::nullopt);

  LONG OpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) override;
  LONG QueryValue(HKEY key, LPCSTR valueName, LPDWORD type, LPBYTE data, LPDWORD size) override;
  LONG CloseKey(HKEY key) override;

  // True when no hive file changed anything: all are missing, unreadable,
  // empty or comments only. The desktop's browser does not count.
  bool HivesDefineNothing();
  const std::vector<std::filesystem::path>& HiveFiles() const { return hiveFiles_; }

  // Why the machine left out a key of HKEY_LOCAL_MACHINE (one of those above),
  // or none when it did not answer for the key or the key is there.
  std::optional<std::string> WhyMachineLacks(LPCSTR subKey);

 private:
  void LoadOnce();
  void Load();
  void AnswerFromDesktop();
  void AnswerFromMachine(const std::vector<RegKeyPath>& deleted);
  const RegistryHive::Key* Resolve(HKEY key);

  std::vector<std::filesystem::path> hiveFiles_;
  std::optional<DesktopEnvironment> desktop_;
  std::optional<MachinePlaces> machine_;
  std::map<std::string, std::string, NoCaseLess> machineLacks_;  // key path -> why
  std::once_flag loaded_;
  RegistryHive hive_;
  bool hivesEdited_ = false;
  std::mutex handlesMutex_;
  std::map<std::uintptr_t, const RegistryHive::Key*> handles_;
  std::uintptr_t nextHandle_ = 0x1000;  // never reused, so a closed handle stays invalid
};

// The registry in force on a real machine: the hives, with the machine's
// answers beneath them. When a program looks for a key that the machine left
// out, one line on `notes` (stderr) says why and what fixes it, once per key.
class MachineRegistry final : public Registry {
 public:
  MachineRegistry(HiveRegistry& hives, std::string programName, std::FILE* notes);

  LONG OpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) override;
  LONG QueryValue(HKEY key, LPCSTR valueName, LPDWORD type, LPBYTE data, LPDWORD size) override;
  LONG CloseKey(HKEY key) override;

 private:
  HiveRegistry& hives_;
  std::string programName_;
  std::FILE* notes_;
  std::mutex notedMutex_;
  std::set<std::string, NoCaseLess> noted_;
};

}  // namespace corvane::platform
