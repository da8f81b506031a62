// The dialogue some peers want before they speak SLIP, as serial-line users
// know it from chat scripts: wait for a text (a login prompt, a banner),
// answer with another (a user name, "slip"), and so on.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "dialup/phonebook.h"
#include "win32/types.h"

namespace corvane::dialup {

// Runs the steps in order; each wait is bounded by `timeoutSeconds` of its
// own. The line is read one byte at a time, so nothing after the last
// expected text is consumed: the first byte the decoder sees is the first
// byte the peer sent after it. 0, or a RAS error with a sentence in
// `problem`: ERROR_REQUEST_TIMEOUT (638) when a text never came (the
// sentence quotes what the peer said instead), ERROR_PORT_DISCONNECTED (619)
// when the line went away, ERROR_USER_DISCONNECTION (631) on a hang-up.
// `transcript` (optional) hears one line per step for the attempt's log:
// which text came, and how many bytes were sent; never what was sent, which
// may be a password.
DWORD RunChat(int lineFd, int stopFd, const std::vector<ChatStep>& steps, unsigned timeoutSeconds,
              std::string& problem,
              const std::function<void(const std::string&)>& transcript = {});

}  // namespace corvane::dialup
