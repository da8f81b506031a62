// Interrupting a dialler (Ctrl-C, SIGTERM, a closed terminal) while its own
// attempt is still dialling hangs that attempt up: the connection process
// runs in a session of its own, so nothing else would tell it. Links that
// are up, and attempts another dialler started, are not this dialler's to end.
#pragma once
#include <sys/types.h>

namespace corvane::dialup {

// From now until Disarm, SIGINT, SIGTERM or SIGHUP sends SIGTERM to
// `connectionPid` before the signal takes its usual course (the handler that
// was there before, or the default action).
void ArmInterruptHangUp(pid_t connectionPid);
void DisarmInterruptHangUp(pid_t connectionPid);

}  // namespace corvane::dialup
