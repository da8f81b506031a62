// corvane-link: the connection process of one dial-up link. Started by the
// dial-up client (RasDialA, corvane-dial up), already detached from it:
//   corvane-link --ready-fd N [--phonebook FILE] [--number NUMBER] [--] ENTRY
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "connection.h"
#include "dialup/event_wait.h"
#include "dialup/link_record.h"
#include "dialup/modem.h"
#include "dialup/printable_text.h"
#include "dialup/readiness_word.h"
#include "dialup/standard_descriptors.h"
#include "privilege.h"
#include "trusted_phonebook.h"
#include "win32/ras.h"

namespace {

constexpr const char* kUsage =
    "usage: corvane-link --ready-fd N [--phonebook FILE] [--number NUMBER] [--] ENTRY\n"
    "corvane-link is started by the dial-up client; use corvane-dial up ENTRY.\n";

struct Arguments {
  int readyFd = -1;
  std::string phonebook;
  std::string number;
  bool numberGiven = false;
  std::string entry;
};

bool ParseDescriptor(const char* text, int& fd) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < 3 || value > 1 << 20) return false;
  fd = static_cast<int>(value);
  // The dialler's end of a pipe, inherited: nothing this program opened
  // itself (its signal descriptor above all), and no file of the caller's.
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

// Every argument is an option this program knows, with its value, or the
// one entry name; anything else is refused rather than taken for an entry.
bool Parse(int argc, char** argv, Arguments& a, std::string& wrong) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--ready-fd" && hasValue) {
      if (!ParseDescriptor(argv[++i], a.readyFd)) return wrong = "--ready-fd " + std::string(argv[i]), false;
    } else if (arg == "--phonebook" && hasValue) {
      a.phonebook = argv[++i];
    } else if (arg == "--number" && hasValue) {
      a.number = argv[++i];
      a.numberGiven = true;
    } else if (arg == "--" && i + 2 == argc && a.entry.empty()) {
      a.entry = argv[++i];
    } else if (a.entry.empty() && !arg.starts_with("-")) {
      a.entry = arg;
    } else {
      return wrong = arg, false;
    }
  }
  if (a.entry.empty()) wrong = "no entry named";
  return !a.entry.empty();
}

// A refusal before the attempt begins goes to syslog, and to the dialler
// (a refusal on the ready pipe), which tells its user; only a start by hand,
// without a dialler, gets it on stderr, so no one reads it twice.
int Refuse(int readyFd, DWORD error, const std::string& problem) {
  openlog("corvane-link", LOG_PID, LOG_DAEMON);
  // The problem quotes the caller's words (an entry name): escaped, they
  // cannot forge a second line in the system log or reach a terminal.
  syslog(LOG_ERR, "refused: %s (RAS error %u)", corvane::dialup::PrintableText(problem).c_str(), error);
  closelog();
  if (readyFd < 0) {
    std::fprintf(stderr, "corvane-link: %s\n", problem.c_str());
    return 1;
  }
  // The dialler that reads no word says so itself; syslog has the reason.
  (void)corvane::dialup::WriteReadiness(readyFd, corvane::dialup::ReadinessWord::Refused(error, problem));
  return 1;
}

// Where a privileged process takes its entry from: only the system
// phonebook, checked; the caller's own files and numbers are not trusted.
corvane::dialup::Lookup FindPrivileged(const Arguments& args) {
  if (std::string problem = corvane::dialup::EntryNameProblem(args.entry); !problem.empty())
    return {std::nullopt, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, problem};
  if (!args.phonebook.empty() || args.numberGiven) {
    return {std::nullopt, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY,
            "corvane-link runs with more privilege than you, so it dials only entries of " +
                std::string(corvane::dialup::kSystemPhonebook) +
                " as they are written there; it refuses another phonebook or a phone number"};
  }
  corvane::dialup::Lookup found = corvane::dialup::FindEntryInTrustedPhonebook(args.entry, corvane::dialup::kSystemPhonebook);
  if (found.missing) {
    // Said plainly: the user's own phonebook may well have this entry.
    found.problem = "corvane-link runs with more privilege than you, so it takes entries only from " +
                    std::string(corvane::dialup::kSystemPhonebook) + ", which has no entry '" + args.entry +
                    "'; your own phonebook is not used";
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a closed stdin, stdout or stderr must not
  // lend its number to the line or the interface.
  corvane::dialup::EnsureStandardDescriptors();
  bool privileged = corvane::dialup::RunsWithMorePrivilegeThanCaller();
  if (privileged) {
    if (std::string why = corvane::dialup::KeepOnlyNetAdmin(); !why.empty()) {
      std::fprintf(stderr, "corvane-link: %s\n", why.c_str());
      return 1;
    }
  }
  // The arguments are read before any descriptor is opened, so --ready-fd
  // can only name one the program was started with.
  Arguments args;
  std::string wrong;
  if (!Parse(argc, argv, args, wrong)) {
    std::fprintf(stderr, "corvane-link: %s\n%s", wrong.c_str(), kUsage);
    return 2;
  }
  int stopFd = corvane::dialup::OpenStopSignals();
  corvane::dialup::Lookup found;
  if (privileged) {
    found = FindPrivileged(args);
  } else {
    auto books = args.phonebook.empty() ? corvane::dialup::DefaultPhonebooks()
                                        : std::vector<std::string>{args.phonebook};
    found = corvane::dialup::FindEntry(args.entry, books);
  }
  if (!found.entry) return Refuse(args.readyFd, found.error, found.problem);
  if (args.numberGiven) found.entry->phone = args.number;
  if (!found.entry->phone.empty() && !corvane::dialup::IsDialableNumber(found.entry->phone))
    return Refuse(args.readyFd, ERROR_INVALID_PARAMETER, "the phone number holds characters a modem cannot dial");
  std::string problem;
  std::string dir = corvane::dialup::RuntimeDirectory(&problem);
  if (dir.empty()) return Refuse(args.readyFd, ERROR_PORT_NOT_AVAILABLE, problem);
  return corvane::dialup::RunConnection({*found.entry, dir, args.readyFd, stopFd, getuid()});
}
