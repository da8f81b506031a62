// ICMP echo: the system's ICMP service (iphlpapi) and socket layer (ws2_32).
#include "system_calls.h"

namespace corvane::platform::real {
namespace {
using namespace system_api;

class SystemIcmpEcho final : public IcmpEcho {
 public:
  int Startup(WORD version, LPWSADATA data) override { return SystemWsaStartup(version, data); }
  // On failure the result is INVALID_HANDLE_VALUE; a good handle must be released through
  // CloseHandle.
  HANDLE CreateFile() override { return SystemIcmpCreate(); }
  DWORD SendEcho(HANDLE handle, IPAddr destination, LPVOID requestData, WORD requestSize,
                 PIP_OPTION_INFORMATION options, LPVOID replyBuffer, DWORD replySize,
                 DWORD timeoutMs) override {
    // Arguments keep their order; the result counts the replies written to replyBuffer, 0 when
    // none.
    return SystemIcmpSend(handle, destination, requestData, requestSize, options, replyBuffer,
                          replySize, timeoutMs);
  }
  BOOL CloseHandle(HANDLE handle) override { return SystemIcmpClose(handle); }
};
}  // namespace

// Built on first use and shared by every caller.
IcmpEcho& TheIcmpEcho() {
  static SystemIcmpEcho echo;
  return echo;
}
}  // namespace corvane::platform::real
