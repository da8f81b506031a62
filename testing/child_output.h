// Starting a program (no shell) with its standard output and error on a pipe
// the caller reads: what the tests' command runners and background programs
// share.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvane::testing {

struct ChildWithOutput {
  pid_t pid = -1;  // -1 when the program could not be started
  int output = -1;  // read end: the child's stdout and stderr together
};

// Looks `argv[0]` up in PATH when it has no slash. A program that cannot be
// executed exits with 127 after saying why on its stderr.
ChildWithOutput StartWithOutput(const std::vector<std::string>& argv);

// What a child says first, up to and with its first newline: read from `fd`
// until the newline, its end, or `timeoutMs` without a word. Starting
// programs say "ready …" this way.
std::string ReadFirstLine(int fd, int timeoutMs);

}  // namespace corvane::testing
