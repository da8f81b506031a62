/*
 * Reads facts about processes from /proc: the numeric process directories, a program's name, the
 * real user ID from status, the argument words from cmdline, and the start time. The start time in
 * seconds since the epoch is the boot time from /proc/stat plus the start ticks divided by the
 * clock tick rate. A user ID becomes a name through the password database. ReadProcessFacts gives
 * nothing only when no Uid line was read.
 */
#include "dialup/process_facts.h"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvane::dialup {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Boot time in seconds since the epoch ("btime" of /proc/stat).
std::int64_t BootTime() {
  std::ifstream stat("/proc/stat");
  for (std::string line; std::getline(stat, line);) {
    if (line.starts_with("btime ")) return std::strtoll(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Field 22 of /proc/PID/stat, the start in clock ticks after boot. The
// command name (field 2) may hold spaces and parentheses, so fields are
// counted from its last ')'.
std::int64_t StartTicks(const std::string& stat) {
  auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // Fields are counted from 3, the first word after ')'. For "1 (a b) S 0 ...", the 20th word read
  // is field 22.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return std::strtoll(field.c_str(), nullptr, 10);
  }
  return 0;
}

}  // namespace

std::string ProgramName(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream cmdline(proc + "/cmdline");
  std::string name;
  // The first NUL-separated word of cmdline is argv[0]. A kernel thread's cmdline is empty, so its
  // name comes from comm instead.
  std::getline(cmdline, name, '\0');
  if (name.empty()) std::getline(std::ifstream(proc + "/comm") >> std::ws, name);
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return name.empty() ? "a program" : name;
}

std::string UserName(uid_t uid) {
  if (const passwd* user = getpwuid(uid)) return user->pw_name;
  return "user " + std::to_string(uid);
}

std::optional<ProcessFacts> ReadProcessFacts(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  ProcessFacts facts;
  std::ifstream status(proc + "/status");
  bool haveUid = false;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Name:")) facts.comm = line.substr(line.find_first_not_of(" \t", 5));
    if (line.starts_with("Uid:")) {
      // The Uid line lists the real, effective, saved and filesystem IDs, and strtoul reads only
      // the first, the real one.
      facts.realUid = static_cast<uid_t>(std::strtoul(line.c_str() + 4, nullptr, 10));
      haveUid = true;
    }
  }
  if (!haveUid) return std::nullopt;
  std::string cmdline = ReadWhole(proc + "/cmdline");
  std::istringstream words(cmdline);
  for (std::string word; std::getline(words, word, '\0');) facts.argv.push_back(word);
  std::int64_t ticks = StartTicks(ReadWhole(proc + "/stat"));
  long perSecond = sysconf(_SC_CLK_TCK);
  // For example, 250000 ticks at 100 per second are 2500 seconds after boot. Zero ticks or an
  // unknown rate leave startedAt at its default.
  if (ticks > 0 && perSecond > 0) facts.startedAt = BootTime() + ticks / perSecond;
  return facts;
}

std::vector<pid_t> ProcessIds() {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (const dirent* e = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    // Keeps only names made wholly of digits, such as "1234". Entries like "self" or "." fail the
    // end check and are skipped.
    if (*e->d_name && !*end && pid > 0) pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return pids;
}

}  // namespace corvane::dialup
