// Private profile files: the system's own reader and writer.
#include "system_calls.h"

namespace corvane::platform::real {
namespace {
using namespace system_api;

class SystemProfileFiles final : public ProfileFiles {
 public:
  DWORD GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                  LPCSTR path) override {
    // Returns the characters copied, without the null; a missing key copies defaultValue instead.
    return SystemProfileRead(section, key, defaultValue, out, size, path);
  }
  BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path) override {
    return SystemProfileWrite(section, key, value, path);
  }
};
}  // namespace

// A function-local static, built on first call and shared by every caller.
ProfileFiles& TheProfileFiles() {
  static SystemProfileFiles files;
  return files;
}
}  // namespace corvane::platform::real
