// corvane-dial: see and control dial-up links from a shell.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "check_command.h"
#include "dialup/link_client.h"
#include "dialup/link_record.h"
#include "dialup/phonebook.h"
#include "dialup/ras_text.h"
#include "dialup/standard_descriptors.h"
#include "win32/ras.h"

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    "usage: corvane-dial status [ENTRY]   show links (every phonebook entry and live link, or one)\n"
    "       corvane-dial up ENTRY         dial ENTRY and wait until it is up or fails\n"
    "       corvane-dial hangup ENTRY     end ENTRY's link and wait until it is down\n"
    "       corvane-dial log ENTRY        show the log of ENTRY's last attempt\n"
    "       corvane-dial check [ENTRY]    check what this user needs to dial ENTRY (default: the\n"
    "                                     connName of dialgate's settings) and reach the device;\n"
    "                                     each unmet requirement with its fix; status 1 if any\n"
    "       corvane-dial --help | --version\n"
    "\n"
    "Entries come from $XDG_CONFIG_HOME/corvane/phonebook.ini (default ~/.config), then\n"
    "/etc/corvane/phonebook.ini. A link stays up after the program that dialled it ends;\n"
    "Ctrl-C while 'up' is still dialling hangs that attempt up.\n";

// Every failure is one line on stderr and a non-zero exit status.
int Fail(const std::string& line) {
  std::fprintf(stderr, "corvane-dial: %s\n", line.c_str());
  return 1;
}

std::string Searched() {
  std::string list;
  for (const auto& book : corvane::dialup::DefaultPhonebooks()) list += (list.empty() ? "" : ", ") + book;
  return list;
}

int NoSuchEntry(const std::string& entry) {
  return Fail("no such entry '" + entry + "' (searched " + Searched() + ")");
}

// Known: named in a phonebook, or with a record of a link (its entry may
// have left the phonebook since).
bool Known(const std::string& entry) {
  if (!corvane::dialup::FindEntry(entry, corvane::dialup::DefaultPhonebooks()).missing) return true;
  return !corvane::dialup::DirectoryOfEntry(entry).empty();
}

bool IsUp(const std::string& dir, const std::string& entry) {
  auto r = dir.empty() ? std::nullopt : corvane::dialup::ReadRecord(dir, entry);
  return r && r->state == RASCS_Connected && !corvane::dialup::IsFinished(*r) &&
         corvane::dialup::ConnectionProcessAlive(dir, entry);
}

std::string Describe(const std::string& entry) {
  std::string dir = corvane::dialup::DirectoryOfEntry(entry);
  auto r = dir.empty() ? std::nullopt : corvane::dialup::ReadRecord(dir, entry);
  if (!r) return "down";
  bool alive = corvane::dialup::ConnectionProcessAlive(dir, entry);
  if (!alive && !corvane::dialup::IsFinished(*r)) return "down (the connection process ended)";
  if (corvane::dialup::IsFinished(*r) || !alive) {
    return "down (last attempt: " + corvane::dialup::ErrorText(r->error) + ", error " +
           std::to_string(r->error) + ")";
  }
  std::string text = corvane::dialup::StateName(r->state);
  if (r->state == RASCS_Connected) {
    text += " on " + r->interface + " " + r->local + " -> " + r->remote;
  }
  text += ", " + r->deviceType + " " + r->device + ", pid " + std::to_string(r->pid);
  // A live link's traffic, as of its last report (every few seconds).
  if (r->counters) text += "; " + corvane::dialup::CountersSummary(*r->counters);
  return text;
}

int StatusOne(const std::string& entry) {
  if (!Known(entry)) return NoSuchEntry(entry);
  std::printf("%s: %s\n", entry.c_str(), Describe(entry).c_str());
  return IsUp(corvane::dialup::DirectoryOfEntry(entry), entry) ? 0 : 1;
}

int StatusAll() {
  auto names = corvane::dialup::EntryNames(corvane::dialup::DefaultPhonebooks());
  // Live links whose entry has since left the phonebook still show, from
  // whichever of the user's record folders holds them.
  for (const auto& dir : corvane::dialup::RecordDirectories()) {
    for (const auto& r : corvane::dialup::ReadAllRecords(dir)) {
      bool listed = false;
      for (const auto& n : names) listed = listed || corvane::dialup::SameEntryName(n, r.entry);
      if (!listed && corvane::dialup::ConnectionProcessAlive(dir, r.entry)) names.push_back(r.entry);
    }
  }
  if (names.empty()) std::printf("no phonebook entries (searched %s)\n", Searched().c_str());
  for (const auto& n : names) std::printf("%s: %s\n", n.c_str(), Describe(n).c_str());
  return 0;
}

std::string LogHint(const std::string& entry) {
  std::string dir = corvane::dialup::DirectoryOfEntry(entry);
  std::ifstream log(dir.empty() ? std::string() : corvane::dialup::LogPath(dir, entry));
  return log ? "; the attempt's log: corvane-dial log '" + entry + "'" : std::string();
}

// `attempted`: a connection process ran and logged the attempt.
int DialFailed(const std::string& entry, const std::string& problem, DWORD error,
               bool attempted = false) {
  std::string why = problem.empty() ? corvane::dialup::ErrorText(error)
                                    : problem + " (" + corvane::dialup::ErrorText(error) + ")";
  return Fail(entry + ": " + why + ", RAS error " + std::to_string(error) +
              (attempted ? LogHint(entry) : std::string()));
}

int Up(const std::string& entry) {
  corvane::dialup::Lookup found = corvane::dialup::FindEntry(entry, corvane::dialup::DefaultPhonebooks());
  if (found.missing) return NoSuchEntry(entry);
  if (!found.entry) return DialFailed(entry, found.problem, found.error);

  corvane::dialup::LinkClient& client = corvane::dialup::TheLinkClient();
  corvane::dialup::LinkHandle handle = 0;
  std::string problem;
  DWORD error = client.Dial({entry, "", "", /*quiet=*/true}, &handle, &problem);
  if (handle == 0 || (error != 0 && !problem.empty())) return DialFailed(entry, problem, error);
  DWORD shown = ~0u;
  for (;;) {
    corvane::dialup::LinkStatus s;
    client.Status(handle, &s, 200);
    if (s.error != 0 && s.error != PENDING) {
      client.HangUp(handle);
      std::string dir = corvane::dialup::DirectoryOfEntry(entry);
      auto r = dir.empty() ? std::nullopt : corvane::dialup::ReadRecord(dir, entry);
      return DialFailed(entry, r ? r->problem : problem, s.error, r.has_value());
    }
    if (s.state != shown) std::printf("%s: %s\n", entry.c_str(), corvane::dialup::StateName(s.state).c_str());
    std::fflush(stdout);
    shown = s.state;
    if (s.state == RASCS_Connected) break;
  }
  std::printf("%s: %s\n", entry.c_str(), Describe(entry).c_str());
  return 0;
}

int HangUp(const std::string& entry) {
  if (!Known(entry)) return NoSuchEntry(entry);
  if (corvane::dialup::HangUpEntry(entry) != 0) return Fail(entry + ": not connected");
  std::printf("%s: hung up\n", entry.c_str());
  return 0;
}

int Log(const std::string& entry) {
  if (!Known(entry)) return NoSuchEntry(entry);
  std::string dir = corvane::dialup::DirectoryOfEntry(entry);
  std::ifstream log(dir.empty() ? std::string() : corvane::dialup::LogPath(dir, entry));
  if (!log) return Fail(entry + ": no attempt has been logged yet");
  std::cout << log.rdbuf();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  corvane::dialup::EnsureStandardDescriptors();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("corvane-dial (Corvane) %s\n", CORVANE_VERSION);
    return 0;
  }
  std::string command = args[0];
  args.erase(args.begin());
  if (command == "status" && args.size() <= 1) return args.empty() ? StatusAll() : StatusOne(args[0]);
  if (command == "up" && args.size() == 1) return Up(args[0]);
  if ((command == "hangup" || command == "down") && args.size() == 1) return HangUp(args[0]);
  if (command == "log" && args.size() == 1) return Log(args[0]);
  if (command == "check" && args.size() <= 1) {
    return corvane::dialup::check::RunCheck(args.empty() ? std::nullopt
                                                         : std::optional<std::string>(args[0]));
  }
  bool known = command == "status" || command == "up" || command == "hangup" || command == "log" ||
               command == "check";
  std::fprintf(stderr, "corvane-dial: %s; see corvane-dial --help\n",
               known ? ("wrong arguments for " + command).c_str()
                     : ("unknown command '" + command + "'").c_str());
  return 2;
}
