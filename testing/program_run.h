// One of our programs run as a user runs it: its own process, in a working
// folder of the test's, with the test's display and home.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::guitest {

class ProgramRun {
 public:
  // Starts `program` with `arguments` in `folder`, with `environment` set on
  // top of ours.
  ProgramRun(const std::filesystem::path& program, const std::filesystem::path& folder,
             const std::map<std::string, std::string>& environment,
             const std::vector<std::string>& arguments = {});
  ~ProgramRun();  // ends the program if it still runs
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // The exit status once the program has ended within `limit`; nullopt if it
  // still runs (or ended by a signal).
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);
  bool Running();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace corvane::guitest
