// Starting programs: the system's WinExec.
#include "system_calls.h"

namespace corvane::platform::real {
namespace {
using namespace system_api;

class SystemProcesses final : public Processes {
 public:
  UINT WinExec(LPCSTR commandLine, UINT show) override { return SystemWinExec(commandLine, show); }
};
}  // namespace

Processes& TheProcesses() {
  static SystemProcesses processes;
  return processes;
}
}  // namespace corvane::platform::real
