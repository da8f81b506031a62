#include "child_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::testing {

ChildWithOutput StartWithOutput(const std::vector<std::string>& argv) {
  int out[2];
  // O_CLOEXEC keeps both pipe ends out of the executed program; the dup2 copies onto descriptors 1
  // and 2 lack that flag and survive.
  if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return {};
  }
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    const std::string why = "cannot run " + argv[0] + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, why.data(), why.size());
    _exit(127);
  }
  // The parent must close its write end, or read would never see end of file after the child
  // exits.
  close(out[1]);
  return {pid, out[0]};
}

std::string ReadFirstLine(int fd, int timeoutMs) {
  std::string said;
  char buffer[256];
  pollfd ready{fd, POLLIN, 0};
  // Stops at a newline, end of file, a read error or timeoutMs of silence; anything read after the
  // newline in the same chunk stays in the result.
  while (said.find('\n') == std::string::npos && poll(&ready, 1, timeoutMs) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<std::size_t>(n));
  }
  return said;
}

}  // namespace corvane::testing
