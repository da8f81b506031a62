// What happened on this process's current dial attempt, recorded by the
// services where it happens (the settings read, the dial, the link's status,
// each echo request, the hang-up), so that Help can say it in words.
//
// One record per process, owned here; every service that has something to
// say about the attempt calls one of the Note functions. A new dial starts a
// new record, keeping what was noted about the settings just before it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialup/link_counters.h"
#include "win32/types.h"

namespace corvane::platform::attempt {

// SettingsProblem::why of a file that is not there.
inline constexpr const char* kMissing = "missing";

struct SettingsProblem {
  std::string path;
  std::string why;  // kMissing, or why it cannot be read ("Permission denied")
};

struct Probe {
  std::string address;  // dotted, as sent
  bool answered = false;
  std::string result;  // "answered", "no answer within 1000 ms", ...
  std::string via;     // the interface the route took when it was sent, "" when none
};

// The link as its connection process last published it.
struct LinkFacts {
  std::string interface;
  std::string local;
  std::string remote;
  std::string device;
  std::optional<dialup::LinkCounters> counters;
};

struct Attempt {
  std::vector<SettingsProblem> settings;
  bool dialled = false;
  std::string entry;
  DWORD dialError = 0;     // the RAS error that ended the dial, 0 while none
  std::string dialReason;  // the service's or the link's own sentence
  bool connected = false;
  LinkFacts link;
  std::string noEchoPermission;  // why this user may send no echo request
  std::vector<Probe> probes;
  std::string hungUpBy;  // the program that hung the link up, "" while it is up
  int probesBeforeHangUp = 0;
  int answersBeforeHangUp = 0;
};

void NoteSettingsProblem(const std::string& path, const std::string& why);
void NoteDialStarted(const std::string& entry);
void NoteDialFailed(DWORD error, const std::string& reason);
void NoteConnected(const LinkFacts& link);
void NoteNoEchoPermission(const std::string& why);
void NoteProbe(std::uint32_t destination, bool answered, const std::string& result);
// `link` holds the link's facts as published at the hang-up: its counters
// have grown while the probes waited.
void NoteHangUp(const std::string& program, const LinkFacts& link);

// A copy of the current record.
Attempt Current();

}  // namespace corvane::platform::attempt
