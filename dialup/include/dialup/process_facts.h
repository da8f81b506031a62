// What the kernel tells anyone about a running process and a user, for
// sentences that name who holds a line or who ended a link.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::dialup {

// The program's name as it was started (its command line's first word), or
// the kernel's short name of it; "a program" when the process is gone.
std::string ProgramName(pid_t pid);

// The login name of `uid`, or "user N" when it has none.
std::string UserName(uid_t uid);

// Facts of /proc/PID that every user may read, even of a process that runs
// with more privilege than its user.
struct ProcessFacts {
  std::string comm;               // the kernel's short name
  uid_t realUid = 0;
  std::vector<std::string> argv;  // its command line
  std::int64_t startedAt = 0;     // seconds since the epoch
};
std::optional<ProcessFacts> ReadProcessFacts(pid_t pid);

// Every process id in /proc.
std::vector<pid_t> ProcessIds();

}  // namespace corvane::dialup
