// The hives as a machine has them, with the machine's own answers beneath,
// and a word on stderr for each requirement the machine lacks: the checks
// that read those keys fail without saying why.
#include <cstdint>

#include "platform/hive_registry.h"

namespace corvane::platform {
namespace {

bool IsLocalMachine(HKEY root) { return reinterpret_cast<std::uintptr_t>(root) == 0x80000002u; }

}  // namespace

MachineRegistry::MachineRegistry(HiveRegistry& hives, std::string programName, std::FILE* notes)
    : hives_(hives), programName_(std::move(programName)), notes_(notes) {}

LONG MachineRegistry::OpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access,
                              PHKEY result) {
  const LONG status = hives_.OpenKey(root, subKey, options, access, result);
  if (status == ERROR_FILE_NOT_FOUND && IsLocalMachine(root)) {
    if (const auto why = hives_.WhyMachineLacks(subKey)) {
      std::lock_guard lock(notedMutex_);
      if (noted_.insert(subKey).second) {
        std::fprintf(notes_, "%s: %s\n", programName_.c_str(), why->c_str());
        std::fflush(notes_);
      }
    }
  }
  return status;
}

LONG MachineRegistry::QueryValue(HKEY key, LPCSTR valueName, LPDWORD type, LPBYTE data,
                                 LPDWORD size) {
  return hives_.QueryValue(key, valueName, type, data, size);
}

LONG MachineRegistry::CloseKey(HKEY key) { return hives_.CloseKey(key); }

}  // namespace corvane::platform
