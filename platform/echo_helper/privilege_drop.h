// The echo helper keeps its privilege only while it opens its socket.
#pragma once
#include <string>

namespace corvane::echo_helper {

// Becomes the calling user again after a setuid-root start, clears every
// capability set (ambient included) and sets no_new_privs, so that nothing
// this process does from here on, nor any program it could start, runs with
// more than the caller's own rights. "" or what failed.
std::string DropEveryPrivilege();

}  // namespace corvane::echo_helper
