/*
 * Turns a start by another user into either a pkexec re-run of this program or a printed root
 * command. RunAsAdministrator builds the command from the installed program's path and the
 * original arguments. When a display is set and pkexec is executable, it replaces the process with
 * pkexec. Otherwise, or when exec fails, it prints the command quoted by ShellCommand and returns
 * 1.
 */
#include "elevation.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "install_layout/install_layout.h"

namespace corvane::setup {
namespace {

constexpr const char* kPkexec = "/usr/bin/pkexec";

// A variable that is set but empty counts as no display.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

std::string Quoted(const std::string& arg) {
  // Words made only of these characters are printed bare. Anything else, including the empty
  // string, is wrapped in single quotes.
  const bool plain = !arg.empty() && arg.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                           "0123456789_./:=@%+,-") == std::string::npos;
  if (plain) return arg;
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string ShellCommand(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + Quoted(arg);
  return line;
}

int RunAsAdministrator(const std::vector<std::string>& args) {
  std::string program = layout::ProgramFile();
  // Falls back to the usual install path when the layout gives no program file.
  if (program.empty()) program = "/usr/sbin/corvane-setup";
  std::vector<std::string> command = {program};
  command.insert(command.end(), args.begin(), args.end());
  if (HasDisplay() && access(kPkexec, X_OK) == 0) {
    std::vector<std::string> viaPkexec = {kPkexec};
    viaPkexec.insert(viaPkexec.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& a : viaPkexec) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Output still buffered would be lost when execv replaces the process image, so it is flushed
    // first.
    std::fflush(stdout);
    execv(kPkexec, argv.data());
    // Reached only when execv fails; the printed instructions below follow.
    std::perror("corvane-setup: cannot run pkexec");
  }
  std::fprintf(stderr,
               "corvane-setup: setting up a device changes system files and needs the administrator.\n"
               "Run as root:\n  %s\n",
               ShellCommand(command).c_str());
  if (access("/usr/bin/sudo", X_OK) == 0)
    std::fprintf(stderr, "for example: sudo %s\n", ShellCommand(command).c_str());
  return 1;
}

}  // namespace corvane::setup
