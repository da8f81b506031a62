// The system's help viewer.
#include "system_calls.h"

namespace corvane::platform::real {
namespace {
using namespace system_api;

class SystemHelp final : public Help {
 public:
  BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, ULONG_PTR data) override {
    return SystemWinHelp(owner, helpFile, command, data);
  }
};
}  // namespace

// A function-local static, created on the first call; every caller shares it, and the class keeps
// no state.
Help& TheHelp() {
  static SystemHelp help;
  return help;
}
}  // namespace corvane::platform::real
