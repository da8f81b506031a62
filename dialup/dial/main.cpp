// corvane-dial: see and control dial-up links from a shell.
#include <unistd.h>

#include <algorithm>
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
#include "dialup/live_links.h"
#include "dialup/phonebook.h"
#include "dialup/ras_text.h"
#include "dialup/standard_descriptors.h"
#include "win32/ras.h"

#ifndef CORVANE_VERSION
// A build without the version defined still prints a version line.
#define CORVANE_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    "usage: corvane-dial status [ENTRY]   show links: every phonebook entry and every live link\n"
    "                                     on this machine with its user, or ENTRY's alone\n"
    "       corvane-dial up ENTRY         dial ENTRY and wait until it is up or fails\n"
    "       corvane-dial hangup [ENTRY]   end ENTRY's link (without ENTRY: your only live link)\n"
    "                                     and wait until it is down; root may end anyone's\n"
    "       corvane-dial hangup --all     end every live link you may end (root: all of them)\n"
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

// Joins the default phonebook paths with ", " for messages; empty when there are none.
std::string Searched() {
  std::string list;
  for (const auto& book : corvane::dialup::DefaultPhonebooks()) list += (list.empty() ? "" : ", ") + book;
  return list;
}

int NoSuchEntry(const std::string& entry) {
  return Fail("no such entry '" + entry + "' (searched " + Searched() + ")");
}

// Matches with SameEntryName rather than string equality, the same rule StatusAll uses when
// merging names.
std::vector<corvane::dialup::LiveLink> LinksOf(const std::string& entry,
                                               const std::vector<corvane::dialup::LiveLink>& all) {
  std::vector<corvane::dialup::LiveLink> found;
  for (const auto& link : all) {
    if (corvane::dialup::SameEntryName(link.entry, entry)) found.push_back(link);
  }
  return found;
}

// Known: named in a phonebook, with a record of this user's, or with a
// live link of anyone's (its entry may have left the phonebook since).
bool Known(const std::string& entry, const std::vector<corvane::dialup::LiveLink>& all) {
  // Only the missing flag is tested, so an entry that is present but could not be read or parsed
  // still counts as known.
  if (!corvane::dialup::FindEntry(entry, corvane::dialup::DefaultPhonebooks()).missing) return true;
  return !corvane::dialup::DirectoryOfEntry(entry).empty() || !LinksOf(entry, all).empty();
}

bool IsConnected(const corvane::dialup::LiveLink& link) {
  // A link without a record, or in any state but connected, does not count; this decides
  // StatusOne's exit status.
  return link.record && link.record->state == RASCS_Connected;
}

// How this user's latest attempt on the entry ended: the sentence that says
// why, then one set of words and code.
std::string LastAttempt(const std::string& entry) {
  // An empty directory means this user has no record, reported as plain "down".
  std::string dir = corvane::dialup::DirectoryOfEntry(entry);
  auto r = dir.empty() ? std::nullopt : corvane::dialup::ReadRecord(dir, entry);
  if (!r) return "down";
  // An unfinished record whose connection process has gone holds a stale state, so it is reported
  // as down instead.
  if (!corvane::dialup::IsFinished(*r)) {
    return corvane::dialup::ConnectionProcessAlive(dir, entry) ? corvane::dialup::StateName(r->state)
                                                               : "down (the connection process ended)";
  }
  const std::string code = "RAS error " + std::to_string(r->error);
  // Without a problem sentence, only the error's text with its code is shown.
  if (r->problem.empty()) return "down (last attempt: " + corvane::dialup::ErrorWithCode(r->error) + ")";
  // "hung up by PROGRAM (pid N, user U)" is the words of a hang-up.
  if (r->error == ERROR_USER_DISCONNECTION) return "down (last attempt: " + r->problem + ", " + code + ")";
  // For example, "down (last attempt failed: SENTENCE (ERROR TEXT, with code))".
  return "down (last attempt failed: " + r->problem + " (" + corvane::dialup::ErrorWithCode(r->error) + "))";
}

// One line for each live link of the entry, else how the last attempt ended.
void PrintEntry(const std::string& entry, const std::vector<corvane::dialup::LiveLink>& all) {
  // Several users' links of the same entry each get their own line; the last attempt is shown only
  // when none is live.
  auto live = LinksOf(entry, all);
  if (live.empty()) std::printf("%s: %s\n", entry.c_str(), LastAttempt(entry).c_str());
  for (const auto& link : live)
    std::printf("%s: %s\n", link.entry.c_str(), corvane::dialup::DescribeLiveLink(link).c_str());
}

int StatusOne(const std::string& entry) {
  auto all = corvane::dialup::FindLiveLinks();
  if (!Known(entry, all)) return NoSuchEntry(entry);
  PrintEntry(entry, all);
  auto live = LinksOf(entry, all);
  // Exit 0 only when some link of the entry is connected; a link still dialling, or none, gives 1.
  return std::any_of(live.begin(), live.end(), IsConnected) ? 0 : 1;
}

// Every phonebook entry, and every live link on the machine whoever dialled it.
int StatusAll() {
  auto all = corvane::dialup::FindLiveLinks();
  auto names = corvane::dialup::EntryNames(corvane::dialup::DefaultPhonebooks());
  for (const auto& link : all) {
    bool listed = false;
    // Links whose entry is in no phonebook are appended so they still show; for example, phonebook
    // A with links of A and B lists A, then B.
    for (const auto& n : names) listed = listed || corvane::dialup::SameEntryName(n, link.entry);
    if (!listed) names.push_back(link.entry);
  }
  if (names.empty()) std::printf("no phonebook entries (searched %s)\n", Searched().c_str());
  for (const auto& n : names) PrintEntry(n, all);
  // Always 0, whatever the links' states.
  return 0;
}

// The caller's own link of the entry, described, else its last attempt.
std::string DescribeOwn(const std::string& entry) {
  for (const auto& link : LinksOf(entry, corvane::dialup::FindLiveLinks())) {
    // Only the caller's own link counts; another user's link of the same entry falls through to
    // LastAttempt.
    if (link.uid == getuid()) return corvane::dialup::DescribeLiveLink(link);
  }
  return LastAttempt(entry);
}

std::string LogHint(const std::string& entry) {
  std::string dir = corvane::dialup::DirectoryOfEntry(entry);
  // The log is opened only to test that it exists and can be read; an empty directory gives an
  // empty path, which fails to open, so no hint.
  std::ifstream log(dir.empty() ? std::string() : corvane::dialup::LogPath(dir, entry));
  return log ? "; the attempt's log: corvane-dial log '" + entry + "'" : std::string();
}

// `attempted`: a connection process ran and logged the attempt.
int DialFailed(const std::string& entry, const std::string& problem, DWORD error,
               bool attempted = false) {
  // The problem sentence, when there is one, comes first and the error text goes in parentheses.
  std::string why = problem.empty() ? corvane::dialup::ErrorText(error)
                                    : problem + " (" + corvane::dialup::ErrorText(error) + ")";
  return Fail(entry + ": " + why + ", RAS error " + std::to_string(error) +
              (attempted ? LogHint(entry) : std::string()));
}

int Up(const std::string& entry) {
  // A phonebook that cannot be used fails in the dial below, which records
  // the attempt as the entry's latest.
  if (corvane::dialup::FindEntry(entry, corvane::dialup::DefaultPhonebooks()).missing) return NoSuchEntry(entry);

  corvane::dialup::LinkClient& client = corvane::dialup::TheLinkClient();
  corvane::dialup::LinkHandle handle = 0;
  std::string problem;
  DWORD error = client.Dial({entry, "", "", /*quiet=*/true}, &handle, &problem);
  // An error without a sentence is not taken as a failure here; the loop below learns the outcome
  // from Status.
  if (handle == 0 || (error != 0 && !problem.empty())) return DialFailed(entry, problem, error);
  // ~0u matches no state, so the first state seen is always printed.
  DWORD shown = ~0u;
  for (;;) {
    corvane::dialup::LinkStatus s;
    // Each round asks Status with a wait bound of 200, so the loop checks again regularly.
    client.Status(handle, &s, 200);
    // PENDING means still dialling; any other nonzero error ends the attempt.
    if (s.error != 0 && s.error != PENDING) {
      // The attempt is hung up first; the record's problem sentence is then preferred over Dial's.
      client.HangUp(handle);
      std::string dir = corvane::dialup::DirectoryOfEntry(entry);
      auto r = dir.empty() ? std::nullopt : corvane::dialup::ReadRecord(dir, entry);
      // A record's presence shows that a connection process logged the attempt, which turns on the
      // log hint.
      return DialFailed(entry, r ? r->problem : problem, s.error, r.has_value());
    }
    // A state is printed only when it changes, and the flush lets a pipe see each step as it
    // happens.
    if (s.state != shown) std::printf("%s: %s\n", entry.c_str(), corvane::dialup::StateName(s.state).c_str());
    std::fflush(stdout);
    shown = s.state;
    // The loop has no limit of its own: it ends only on connected or on an error from Status.
    if (s.state == RASCS_Connected) break;
  }
  std::printf("%s: %s\n", entry.c_str(), DescribeOwn(entry).c_str());
  return 0;
}

// Ends one link the caller may end, and says whose it was when not theirs.
bool End(const corvane::dialup::LiveLink& link) {
  // A nonzero result is taken to mean the link had already gone; it is reported and counts as not
  // ended.
  if (corvane::dialup::HangUpLink(link) != 0) {
    std::printf("%s: had ended already\n", link.entry.c_str());
    return false;
  }
  if (link.uid == getuid()) {
    std::printf("%s: hung up\n", link.entry.c_str());
  } else {
    // Someone else's link (possible only for root, through MayEnd) is named with its owner and
    // pid.
    std::printf("%s: hung up (user %s's link, pid %d)\n", link.entry.c_str(), link.user.c_str(),
                static_cast<int>(link.pid));
  }
  return true;
}

// Root may end any link; any other user only their own.
bool MayEnd(const corvane::dialup::LiveLink& link) { return getuid() == 0 || link.uid == getuid(); }

int HangUp(const std::string& entry) {
  auto all = corvane::dialup::FindLiveLinks();
  if (!Known(entry, all)) return NoSuchEntry(entry);
  auto live = LinksOf(entry, all);
  if (live.empty()) return Fail(entry + ": not connected");
  std::vector<corvane::dialup::LiveLink> mine;
  std::copy_if(live.begin(), live.end(), std::back_inserter(mine), MayEnd);
  if (mine.empty()) {
    // Only the first link's owner is named, even when several users hold links of the entry.
    const auto& other = live.front();
    return Fail(entry + ": the live link is user " + other.user + "'s (pid " + std::to_string(other.pid) +
                "); only " + other.user + " or root can hang it up");
  }
  bool ended = false;
  // End runs before the ||, so every link is tried even after one has ended.
  for (const auto& link : mine) ended = End(link) || ended;
  // 0 when at least one link was ended.
  return ended ? 0 : 1;
}

// Without a name: the caller's only live link. With --all: every link the
// caller may end (root: every link on the machine, as the package's removal
// needs); no live link is no failure then.
int HangUpWithoutName(bool all) {
  auto links = corvane::dialup::FindLiveLinks();
  std::vector<corvane::dialup::LiveLink> targets;
  for (const auto& link : links) {
    // Without --all only the caller's own links; with --all MayEnd adds others' links, which
    // happens only for root.
    if (link.uid == getuid() || (all && MayEnd(link))) targets.push_back(link);
  }
  if (all) {
    // With --all an empty set is no failure: one line and exit 0.
    if (targets.empty()) std::printf("no live links\n");
    bool failed = false;
    // Each target is tried; any link that had already ended makes the exit status 1.
    for (const auto& link : targets) failed = !End(link) || failed;
    return failed ? 1 : 0;
  }
  if (targets.size() == 1) return End(targets.front()) ? 0 : 1;
  if (targets.empty()) {
    // The caller has no link here, so every link counted belongs to other users.
    std::size_t others = links.size();
    return Fail(others == 0 ? std::string("no live link to hang up")
                            : "you have no live link; " + std::to_string(others) + " of other users (" +
                                  (getuid() == 0 ? "name one to end it: " : "") + "corvane-dial status)");
  }
  // Several own links are ambiguous: they are listed on stderr and nothing is ended.
  std::fprintf(stderr, "corvane-dial: you have %zu live links; name the one to end: corvane-dial hangup ENTRY\n",
               targets.size());
  for (const auto& link : targets)
    std::fprintf(stderr, "  %s: %s\n", link.entry.c_str(), corvane::dialup::DescribeLiveLink(link).c_str());
  return 1;
}

int Log(const std::string& entry) {
  // With no live links passed, only a phonebook entry or this user's record makes the entry known.
  if (!Known(entry, {})) return NoSuchEntry(entry);
  std::string dir = corvane::dialup::DirectoryOfEntry(entry);
  std::ifstream log(dir.empty() ? std::string() : corvane::dialup::LogPath(dir, entry));
  if (!log) return Fail(entry + ": no attempt has been logged yet");
  // The whole log is copied to stdout unchanged.
  std::cout << log.rdbuf();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs first, before any output is written or any file opened.
  corvane::dialup::EnsureStandardDescriptors();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    // Usage errors exit with 2, apart from the 1 that failures return.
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
  // A command with the wrong number of arguments falls through to the error at the end.
  if (command == "status" && args.size() <= 1) return args.empty() ? StatusAll() : StatusOne(args[0]);
  if (command == "up" && args.size() == 1) return Up(args[0]);
  // "down" takes the same arguments as hangup.
  if (command == "hangup" || command == "down") {
    if (args.empty()) return HangUpWithoutName(false);
    // "--all" counts only as the sole argument; any other single argument is an entry name.
    if (args.size() == 1) return args[0] == "--all" ? HangUpWithoutName(true) : HangUp(args[0]);
  }
  if (command == "log" && args.size() == 1) return Log(args[0]);
  if (command == "check" && args.size() <= 1) {
    return corvane::dialup::check::RunCheck(args.empty() ? std::nullopt
                                                         : std::optional<std::string>(args[0]));
  }
  // Tells wrong arguments for a known command apart from an unknown command.
  bool known = command == "status" || command == "up" || command == "hangup" || command == "log" ||
               command == "check";
  std::fprintf(stderr, "corvane-dial: %s; see corvane-dial --help\n",
               known ? ("wrong arguments for " + command).c_str()
                     : ("unknown command '" + command + "'").c_str());
  return 2;
}
