// Dial-up: the system's remote access service (rasapi32).
#include "system_calls.h"

namespace corvane::platform::real {
namespace {
using namespace system_api;

class SystemRemoteAccess final : public RemoteAccess {
 public:
  // Returns 0 once dialing started or finished; a null notifier makes RasDialA block until the
  // line connects or fails.
  DWORD Dial(LPRASDIALEXTENSIONS extensions, LPCSTR phonebook, LPRASDIALPARAMSA params,
             DWORD notifierType, LPVOID notifier, LPHRASCONN connection) override {
    return SystemRasDial(extensions, phonebook, params, notifierType, notifier, connection);
  }
  // The caller must set the dwSize member of `status` before calling.
  DWORD GetConnectStatus(HRASCONN connection, LPRASCONNSTATUSA status) override {
    return SystemRasStatus(connection, status);
  }
  DWORD HangUp(HRASCONN connection) override { return SystemRasHangUp(connection); }
};
}  // namespace

// A function-local static built on first call; every caller gets the same object.
RemoteAccess& TheRemoteAccess() {
  static SystemRemoteAccess remoteAccess;
  return remoteAccess;
}
}  // namespace corvane::platform::real
