/*
 * Runs a program as a forked child and tracks how it ends. The constructor forks and execs, and
 * Running polls with WNOHANG and caches the exit status. WaitForExit polls Running every 10 ms
 * until its deadline, and the destructor sends SIGTERM to a child that still runs and then reaps
 * it.
 */
#include "program_run.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvane::guitest {

ProgramRun::ProgramRun(const std::filesystem::path& program, const std::filesystem::path& folder,
                       const std::map<std::string, std::string>& environment,
                       const std::vector<std::string>& arguments) {
  // argv[0] is only the file name, while execv below gets the full path.
  std::vector<std::string> argv{program.filename().string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (auto& argument : argv) args.push_back(argument.data());
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that was killed
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    // Exit 126 means the folder could not be entered and 127 that execv failed; both reach the
    // parent as ordinary exit statuses.
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(program.c_str(), args.data());
    _exit(127);
  }
}

ProgramRun::~ProgramRun() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool ProgramRun::Running() {
  // Once status_ is set the child has been reaped, so its pid is not waited on again.
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  // A signal death is stored as -1, which WaitForExit reports as nullopt.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

std::optional<int> ProgramRun::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (Running() || !status_ || *status_ < 0) return std::nullopt;
  return status_;
}

}  // namespace corvane::guitest
