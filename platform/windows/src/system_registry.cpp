// The registry: the system's own, read only.
#include "system_calls.h"

namespace corvane::platform::real {
namespace {
using namespace system_api;

// Only opening, querying and closing are offered; nothing here writes the registry.
class SystemRegistry final : public Registry {
 public:
  LONG OpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) override {
    return SystemRegOpen(root, subKey, options, access, result);
  }
  // `size` is in and out: buffer bytes on entry, value bytes on return.
  LONG QueryValue(HKEY key, LPCSTR valueName, LPDWORD type, LPBYTE data, LPDWORD size) override {
    return SystemRegQuery(key, valueName, type, data, size);
  }
  LONG CloseKey(HKEY key) override { return SystemRegClose(key); }
};
}  // namespace

// Created once, on first call, and shared.
Registry& TheRegistry() {
  static SystemRegistry registry;
  return registry;
}
}  // namespace corvane::platform::real
