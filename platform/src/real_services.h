// The real implementation of each service: on Linux one per folder of src/,
// on Windows the system's own (windows/src/).
#pragma once
#include "platform/services.h"

namespace corvane::platform::real {
Registry& TheRegistry();
ProfileFiles& TheProfileFiles();
Processes& TheProcesses();
CurrentDirectory& TheCurrentDirectory();
ThreadLocale& TheThreadLocale();
Help& TheHelp();
RemoteAccess& TheRemoteAccess();
IcmpEcho& TheIcmpEcho();
}  // namespace corvane::platform::real
