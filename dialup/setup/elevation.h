// corvane-setup changes system files, so it runs as root. Started by
// another user, it asks for the administrator the desktop's way (polkit's
// pkexec, which shows its own password dialog) or says what to run.
#pragma once
#include <string>
#include <vector>

namespace corvane::setup {

// The command line, quoted for a POSIX shell where needed.
std::string ShellCommand(const std::vector<std::string>& argv);

// Runs this program again through pkexec with the same arguments when there
// is a display for polkit's agent; returns only when that is impossible,
// after printing the exact command an administrator should run. The
// status to exit with.
int RunAsAdministrator(const std::vector<std::string>& args);

}  // namespace corvane::setup
