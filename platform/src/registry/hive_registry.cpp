// RegOpenKeyExA, RegQueryValueExA and RegCloseKey on the loaded hives.
#include "platform/hive_registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "registry/small_file.h"

namespace corvane::platform {
namespace {

// Rights that would change the registry; this one is read only.
constexpr REGSAM kWriteRights = 0x0002 /* KEY_SET_VALUE */ | 0x0004 /* KEY_CREATE_SUB_KEY */ |
                                0x0020 /* KEY_CREATE_LINK */ | 0x00010000 /* DELETE */ |
                                0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */;

// Maps the predefined root handle values to hive roots; any other value is looked up among the
// handles OpenKey handed out.
std::optional<RegistryRoot> PredefinedRoot(HKEY key) {
  switch (reinterpret_cast<std::uintptr_t>(key)) {
    case 0x80000000u: return RegistryRoot::ClassesRoot;
    case 0x80000001u: return RegistryRoot::CurrentUser;
    case 0x80000002u: return RegistryRoot::LocalMachine;
    case 0x80000003u: return RegistryRoot::Users;
    case 0x80000005u: return RegistryRoot::CurrentConfig;
    default: return std::nullopt;
  }
}

// Leading, doubled and trailing backslashes produce no empty names, so `\A\\B\` gives {"A", "B"}.
// A null or empty subKey yields no names and names the key itself.
std::vector<std::string> SubkeyNames(LPCSTR subKey) {
  std::vector<std::string> names;
  std::string_view path = subKey ? subKey : "";
  while (!path.empty()) {
    const auto slash = path.find('\\');
    if (slash != 0) names.emplace_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return names;
}

// The bytes a caller receives: string types always end in their terminator,
// even where the hive stored them without one.
std::vector<BYTE> HandedBack(const RegData& value) {
  // Works on a copy, so the stored value keeps its bytes. A REG_MULTI_SZ gains zeros until it ends
  // in two: "a\0" becomes "a\0\0", and an empty one becomes "\0\0".
  std::vector<BYTE> bytes = value.bytes;
  if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
    if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
  } else if (value.type == REG_MULTI_SZ) {
    while (bytes.size() < 2 || bytes[bytes.size() - 1] != 0 || bytes[bytes.size() - 2] != 0) {
      bytes.push_back(0);
    }
  }
  return bytes;
}

// The copy includes the terminating zero, so the stored size is the text length plus one.
RegData TextValue(const std::string& text) {
  const auto* first = reinterpret_cast<const BYTE*>(text.c_str());
  return RegData{REG_SZ, std::vector<BYTE>(first, first + text.size() + 1)};
}

// A hive that is there but cannot be read looks to the programs like a
// registry without its keys ("no default browser"); the terminal they were
// started from learns why. A missing hive is the usual case and says nothing.
void ReportUnreadableHive(const std::filesystem::path& file, int error) {
  // ENOENT and ENOTDIR mean the file, or a directory on its path, is absent.
  if (error == ENOENT || error == ENOTDIR) return;
  std::fprintf(stderr, "corvane: the registry file %s cannot be read (%s); its keys are left out\n",
               file.c_str(), std::strerror(error));
}

// A key of HKEY_LOCAL_MACHINE as the hive stores it: classes-root keys live
// below SOFTWARE\Classes.
RegKeyPath OnLocalMachine(const RegKeyPath& key) {
  // Other roots pass through unchanged; HKEY_CLASSES_ROOT\.html becomes
  // HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.html, the form the machine keys are compared in.
  if (key.root != RegistryRoot::ClassesRoot) return key;
  RegKeyPath machine{RegistryRoot::LocalMachine, {"SOFTWARE", "Classes"}};
  machine.names.insert(machine.names.end(), key.names.begin(), key.names.end());
  return machine;
}

// Whether deleting `deleted` takes `key` with it.
bool DeletionTakes(const RegKeyPath& deleted, const RegKeyPath& key) {
  // A whole-name prefix test with case ignored: deleting SOFTWARE\Foo takes SOFTWARE\FOO\Bar but
  // not SOFTWARE\Foobar. A deletion with no names takes nothing.
  if (deleted.root != key.root || deleted.names.empty() || deleted.names.size() > key.names.size())
    return false;
  for (std::size_t i = 0; i < deleted.names.size(); ++i)
    if (!EqualNoCase(deleted.names[i], key.names[i])) return false;
  return true;
}

// Used as the key of machineLacks_; WhyMachineLacks rebuilds it from the caller's subKey through
// SubkeyNames the same way, so stray backslashes still match.
std::string JoinedPath(const std::vector<std::string>& names) {
  std::string path;
  for (const auto& name : names) path += (path.empty() ? "" : "\\") + name;
  return path;
}

}  // namespace

// Nothing is read here; the hives load on first use through LoadOnce.
HiveRegistry::HiveRegistry(std::vector<std::filesystem::path> hiveFiles,
                           std::optional<DesktopEnvironment> desktop,
                           std::optional<MachinePlaces> machine)
    : hiveFiles_(std::move(hiveFiles)), desktop_(std::move(desktop)), machine_(std::move(machine)) {}

// True when no loaded file had any edit, whether the files were missing, unreadable or without
// edits.
bool HiveRegistry::HivesDefineNothing() {
  LoadOnce();
  return !hivesEdited_;
}

void HiveRegistry::LoadOnce() {
  // std::call_once makes concurrent first callers wait for a single Load; OpenKey, QueryValue,
  // WhyMachineLacks and HivesDefineNothing all call this first.
  std::call_once(loaded_, [this] { Load(); });
}

// Files are applied in hiveFiles_ order. Deletions are gathered in their LocalMachine form so that
// AnswerFromMachine will not refill a key a hive removed. The desktop and machine answers run only
// after every hive has been applied.
void HiveRegistry::Load() {
  std::vector<RegKeyPath> deleted;
  for (const auto& file : hiveFiles_) {
    const auto content = registry::ReadSmallFile(file);
    if (!content) {
      ReportUnreadableHive(file, content.error());
      continue;
    }
    const RegScript script = ParseRegFile(*content);
    // Once any file has edits this stays true for later files.
    hivesEdited_ = hivesEdited_ || !script.edits.empty();
    hive_.Apply(script);
    for (const RegEdit& edit : script.edits)
      if (edit.action == RegEdit::Action::DeleteKey) deleted.push_back(OnLocalMachine(edit.key));
  }
  AnswerFromDesktop();
  AnswerFromMachine(deleted);
}

// Each answer is skipped when the hives already have the key, or when a hive deleted it or an
// ancestor. Otherwise an unmet fact records its reason for WhyMachineLacks, and a met one writes
// the key, with a text value when valueName is set.
void HiveRegistry::AnswerFromMachine(const std::vector<RegKeyPath>& deleted) {
  if (!machine_) return;
  const MachineFacts facts = MachineFacts::Read(*machine_);
  struct Answer {
    const char* key;
    const MachineFact& fact;
    const char* valueName;  // nullptr: the key alone
    const char* value;
  };
  const Answer answers[] = {
      {kSystemVersionKey, facts.supportedSystem, "Version", "Windows 95"},
      {kDialUpKey, facts.dialUp, "Description", "Dial-Up Networking"},
      {kSlipKey, facts.slip, nullptr, nullptr},
  };
  for (const Answer& answer : answers) {
    const RegKeyPath key{RegistryRoot::LocalMachine, SubkeyNames(answer.key)};
    if (hive_.Find(key)) continue;
    bool decided = false;
    // Every deletion is checked: a hive that deletes SOFTWARE leaves all three keys absent and
    // records no reason for them.
    for (const RegKeyPath& gone : deleted) decided = decided || DeletionTakes(gone, key);
    if (decided) continue;
    if (!answer.fact.met) {
      machineLacks_.emplace(JoinedPath(key.names), answer.fact.whyNot);
    } else if (answer.valueName) {
      hive_.SetValue(key, answer.valueName, TextValue(answer.value));
    } else {
      hive_.SetKey(key);
    }
  }
}

// Only keys that AnswerFromMachine found lacking have a reason. The root is not part of the
// lookup, so callers filter by root themselves.
std::optional<std::string> HiveRegistry::WhyMachineLacks(LPCSTR subKey) {
  LoadOnce();
  const auto lacking = machineLacks_.find(JoinedPath(SubkeyNames(subKey)));
  if (lacking == machineLacks_.end()) return std::nullopt;
  return lacking->second;
}

void HiveRegistry::AnswerFromDesktop() {
  // Only fills in when the hives define no .html class. The class and its open command are written
  // together, so .html is not pointed at a class without a command here.
  if (!desktop_ || hive_.Find({RegistryRoot::ClassesRoot, {".html"}})) return;
  const auto command = DesktopBrowserCommand(*desktop_);
  if (!command) return;
  const std::string className = kDesktopBrowserClass;
  hive_.SetValue({RegistryRoot::ClassesRoot, {".html"}}, "", TextValue(className));
  hive_.SetValue({RegistryRoot::ClassesRoot, {className, "shell", "open", "command"}}, "",
                 TextValue(*command));
}

// Predefined roots resolve without the lock; opened handles are looked up under handlesMutex_. The
// result points into hive_, which this file changes only during Load.
const RegistryHive::Key* HiveRegistry::Resolve(HKEY key) {
  if (const auto root = PredefinedRoot(key)) return &hive_.Root(*root);
  std::lock_guard lock(handlesMutex_);
  const auto open = handles_.find(reinterpret_cast<std::uintptr_t>(key));
  return open == handles_.end() ? nullptr : open->second;
}

// The root is resolved before the write-right check, so a bad handle gives ERROR_INVALID_HANDLE
// even when write rights are asked for. The options argument is ignored.
LONG HiveRegistry::OpenKey(HKEY root, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  LoadOnce();
  const RegistryHive::Key* node = Resolve(root);
  if (!node) return ERROR_INVALID_HANDLE;
  if (access & kWriteRights) return ERROR_ACCESS_DENIED;
  // Walks one name at a time; the first missing name gives ERROR_FILE_NOT_FOUND, and no handle is
  // made.
  for (const std::string& name : SubkeyNames(subKey)) {
    const auto child = node->subkeys.find(name);
    if (child == node->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    node = child->second.get();
  }
  std::lock_guard lock(handlesMutex_);
  // Each open takes a new value, four past the previous one, even for a key that is already open,
  // so each open needs its own CloseKey.
  const std::uintptr_t handle = nextHandle_;
  nextHandle_ += 4;
  handles_.emplace(handle, node);
  *result = reinterpret_cast<HKEY>(handle);
  return ERROR_SUCCESS;
}

LONG HiveRegistry::QueryValue(HKEY key, LPCSTR valueName, LPDWORD type, LPBYTE data,
                              LPDWORD size) {
  LoadOnce();
  const RegistryHive::Key* node = Resolve(key);
  if (!node) return ERROR_INVALID_HANDLE;
  // Without size, the length of data could not be bounded.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  // A null valueName means the default value, stored under the empty name.
  const auto value = node->values.find(std::string_view(valueName ? valueName : ""));
  if (value == node->values.end()) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->second.type;
  // The type is still reported on this path.
  if (!size) return ERROR_SUCCESS;  // only asked whether the value exists
  const std::vector<BYTE> bytes = HandedBack(value->second);
  // The size includes any terminators HandedBack added, so a buffer sized from a first call with
  // null data is large enough.
  const DWORD needed = static_cast<DWORD>(bytes.size());
  const DWORD offered = *size;
  *size = needed;
  if (!data) return ERROR_SUCCESS;
  // A short buffer is left untouched; size already reports the bytes needed.
  if (offered < needed) return ERROR_MORE_DATA;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

LONG HiveRegistry::CloseKey(HKEY key) {
  // Closing a predefined root always succeeds; an unknown or already closed handle gives
  // ERROR_INVALID_HANDLE.
  if (PredefinedRoot(key)) return ERROR_SUCCESS;
  std::lock_guard lock(handlesMutex_);
  return handles_.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                               : ERROR_INVALID_HANDLE;
}

}  // namespace corvane::platform
