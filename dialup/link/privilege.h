// corvane-link may be given more privilege than the user who starts it
// (cap_net_admin as a file capability, or setuid root) so that users can
// dial without root. Like pppd, it then trusts nothing that user controls:
// entries come only from the system phonebook, and the privilege shrinks to
// CAP_NET_ADMIN at start and to nothing once the interface is configured.
#pragma once
#include <string>

namespace corvane::dialup {

// True when this process was given privilege its caller does not have: the
// kernel marked the exec secure (AT_SECURE: setuid, setgid or file
// capabilities), the ids differ, or a user other than root holds capabilities.
bool RunsWithMorePrivilegeThanCaller();

// Keeps CAP_NET_ADMIN, when held, and gives up every other capability; a
// setuid-root start also becomes the calling user again. "" or what failed.
std::string KeepOnlyNetAdmin();

// Gives up every capability for good: the interface is configured, and
// closing it (which removes it) needs none. "" or what failed.
std::string DropAllCapabilities();

// The capability sets of this process as /proc/self/status shows them
// (CapEff and CapPrm), for the log.
std::string CapabilitySummary();

}  // namespace corvane::dialup
