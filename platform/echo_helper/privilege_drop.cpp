/*
 * Drops privilege one step at a time and stops at the first step that fails, returning that step's
 * text; an empty string means every step succeeded.
 */
#include "privilege_drop.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstring>

#include "privilege/capabilities.h"

namespace corvane::echo_helper {

std::string DropEveryPrivilege() {
  if (std::string failed = privilege::BecomeCallerAgain(false); !failed.empty()) return failed;
  if (std::string failed = privilege::LimitCapabilitiesTo(-1); !failed.empty()) return failed;
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    return std::string("no_new_privs: ") + std::strerror(errno);
  }
  // Reads the sets back after the drop: a failed read or any capability still held counts as
  // failure.
  const auto left = privilege::CurrentCapabilities();
  if (!left || left->permitted || left->effective || left->inheritable) {
    return "capabilities remain after they were cleared";
  }
  return {};
}

}  // namespace corvane::echo_helper
