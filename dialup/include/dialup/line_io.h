// Writing to the line before SLIP starts (modem commands, the dialogue's
// answers), with the attempt's deadline and hang-up request in force.
#pragma once
#include <cstdint>
#include <string>

#include "win32/types.h"

namespace corvane::dialup {

// 0 once every byte is written; ERROR_USER_DISCONNECTION (631) when a
// hang-up was requested, ERROR_NO_ANSWER (678) when the line would not take
// the bytes before deadlineNs, ERROR_PORT_DISCONNECTED (619) when it failed.
DWORD SendToLine(int lineFd, int stopFd, const std::string& bytes, std::int64_t deadlineNs);

}  // namespace corvane::dialup
