// What a connection process publishes about its link, for status queries.
//
// Each entry has two files in the runtime directory, named by a hash of the
// lower-cased entry name: <key>.state, replaced atomically on every change
// (so a reader sees a whole record and inotify reports IN_MOVED_TO), and
// <key>.lock, which the connection process holds locked while it lives, so a
// reader can tell a live link from the record of a dead one.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialup/link_counters.h"
#include "win32/types.h"

namespace corvane::dialup {

struct LinkRecord {
  std::string entry;
  pid_t pid = 0;
  std::uint64_t attempt = 0;  // tells one attempt on an entry from the next
  DWORD state = 0;            // RASCONNSTATE
  DWORD error = 0;            // 0, or the RAS error that ended the attempt
  std::string deviceType;     // "serial" or "modem"
  std::string device;
  std::string interface;
  std::string local;
  std::string remote;
  std::string problem;  // the sentence that says why the attempt failed
  std::int64_t changedNs = 0;  // CLOCK_MONOTONIC time of this change
  // From the moment packets move; readers that predate these fields skip them.
  std::optional<LinkCounters> counters;
};

std::string SerializeRecord(const LinkRecord& record);
std::optional<LinkRecord> ParseRecord(const std::string& text);

// True once the attempt is over: disconnected, or failed with an error.
bool IsFinished(const LinkRecord& record);

// The folder where this user's new links are recorded: /run/corvane for
// root; /run/user/<uid>/corvane when the login manager made /run/user/<uid>
// for this user; else /tmp/corvane-<uid>. Found from the real user id alone
// (no environment), so every shell of the user finds the same one. Created
// (mode 0700) when missing; empty, with the reason in `problem`, when it
// cannot be made or a folder of that name is not this user's own.
std::string RuntimeDirectory(std::string* problem = nullptr);

// Every one of this user's folders that exists and is the user's own, the
// one above first: a link recorded while /run/user/<uid> did not exist is
// still found once it does, and the other way round.
std::vector<std::string> RecordDirectories();

// The same folders of user `uid`, each checked to be that user's own and
// closed to everyone else, so that what they hold was written by that user
// (root reads them all to see every link on the machine).
std::vector<std::string> RecordDirectoriesOf(uid_t uid);

// The folder holding a live link of `entry`, else the first of
// RecordDirectories() holding any record of it, else "".
std::string DirectoryOfEntry(const std::string& entryName);

std::string StatePath(const std::string& dir, const std::string& entryName);
std::string LockPath(const std::string& dir, const std::string& entryName);
// The log of the entry's last attempt, beside its record.
std::string LogPath(const std::string& dir, const std::string& entryName);
// The local time that begins each line of that log, to the millisecond.
std::string LogTimestamp();

// Writes the record beside its final name, then renames it into place:
// 0, or the errno of the step that failed (nothing is left half-written).
int PublishRecord(const std::string& dir, const LinkRecord& record);
std::optional<LinkRecord> ReadRecord(const std::string& dir, const std::string& entryName);
void RemoveRecord(const std::string& dir, const std::string& entryName);
std::vector<LinkRecord> ReadAllRecords(const std::string& dir);

// The connection process's claim on an entry, held until its descriptor is
// closed (at the latest when the process ends): the descriptor, or a
// negative errno (-EAGAIN: another process holds it).
int HoldEntryLock(const std::string& dir, const std::string& entryName);

// True while a connection process holds the entry's lock file. Looking
// never makes a starting connection process find the entry taken.
bool ConnectionProcessAlive(const std::string& dir, const std::string& entryName);

}  // namespace corvane::dialup
