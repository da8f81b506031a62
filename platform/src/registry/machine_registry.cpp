// The hives as a machine has them, with a hint for a machine that has none:
// every check that reads HKEY_LOCAL_MACHINE would fail without a word on why.
#include <cstdint>

#include "platform/hive_registry.h"

namespace corvane::platform {
namespace {

bool IsLocalMachine(HKEY root) { return reinterpret_cast<std::uintptr_t>(root) == 0x80000002u; }

}  // namespace

MachineRegistry::MachineRegistry(HiveRegistry& hives, std::string programName,
                                 std::string sampleHive, std::FILE* notes)
    : hives_(hives),
      programName_(std::move(programName)),
      sampleHive_(std::move(sampleHive)),
      notes_(notes) {}

LONG MachineRegistry::OpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access,
                              PHKEY result) {
  if (IsLocalMachine(root) && hives_.HivesDefineNothing()) HintOnce();
  return hives_.OpenKey(root, subKey, options, access, result);
}

LONG MachineRegistry::QueryValue(HKEY key, LPCSTR valueName, LPDWORD type, LPBYTE data,
                                 LPDWORD size) {
  return hives_.QueryValue(key, valueName, type, data, size);
}

LONG MachineRegistry::CloseKey(HKEY key) { return hives_.CloseKey(key); }

void MachineRegistry::HintOnce() {
  std::call_once(hinted_, [this] {
    std::string places;
    for (const auto& file : hives_.HiveFiles()) {
      places += places.empty() ? "" : " or ";
      places += file.string();
    }
    std::fprintf(notes_,
                 "%s: no registry hive defines any key; a sample hive of a machine that passes "
                 "every check is %s: copy it to %s\n",
                 programName_.c_str(), sampleHive_.c_str(), places.c_str());
    std::fflush(notes_);
  });
}

}  // namespace corvane::platform
