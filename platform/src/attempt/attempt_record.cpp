/*
 * Keeps one record of the current dial attempt for the whole process, behind one mutex. Each Note
 * function fills part of it, and Current copies it out whole. A settings problem goes both into
 * the current record and into a pending list. NoteDialStarted replaces the record with a fresh one
 * that inherits only that pending list, so problems noted before a dial belong to that dial.
 * Failure, connection, echo permission, probes and hang-up then build up on it until the next dial
 * starts.
 */
#include "attempt/attempt_record.h"

#include <arpa/inet.h>

#include <mutex>

#include "attempt/route_lookup.h"

namespace corvane::platform::attempt {
namespace {

struct Records {
  std::mutex mutex;
  Attempt current;
  // What was noted about the settings since the last dial started: the
  // settings are read before the dial they name.
  std::vector<SettingsProblem> sinceLastDial;
};

// A function-local static is built on first use, and C++11 makes that first initialisation
// thread-safe.
Records& TheRecords() {
  static Records records;
  return records;
}

// Only the first problem noted for a path is kept, and a later one with a different why is
// dropped; the check is a linear scan by path.
void AddOnce(std::vector<SettingsProblem>& list, const SettingsProblem& problem) {
  for (const SettingsProblem& known : list)
    if (known.path == problem.path) return;
  list.push_back(problem);
}

}  // namespace

void NoteSettingsProblem(const std::string& path, const std::string& why) {
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  AddOnce(r.current.settings, {path, why});
  AddOnce(r.sinceLastDial, {path, why});
}

void NoteDialStarted(const std::string& entry) {
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  r.current = Attempt{};
  // The pending list becomes this dial's settings; the clear on the next line gives a defined
  // empty list, because a moved-from vector's contents are unspecified.
  r.current.settings = std::move(r.sinceLastDial);
  r.sinceLastDial.clear();
  r.current.dialled = true;
  r.current.entry = entry;
}

void NoteDialFailed(DWORD error, const std::string& reason) {
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  // The first error of an attempt is its cause; later queries only repeat
  // it, though one of them may hold the sentence the first lacked.
  if (r.current.dialError == 0) r.current.dialError = error;
  // A reason is taken only with the error already recorded as the cause, and only while none is
  // held: (E, "") then (E, "why") gives E and "why", and a later (F, "other") changes neither.
  if (r.current.dialReason.empty() && error == r.current.dialError) r.current.dialReason = reason;
}

void NoteConnected(const LinkFacts& link) {
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  r.current.connected = true;
  r.current.link = link;
}

void NoteNoEchoPermission(const std::string& why) {
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  r.current.noEchoPermission = why;
}

void NoteProbe(std::uint32_t destination, bool answered, const std::string& result) {
  char text[INET_ADDRSTRLEN] = "";
  // inet_ntop reads the value as network-order address bytes; if it fails, text stays "".
  inet_ntop(AF_INET, &destination, text, sizeof text);
  // The route lookup reads /proc before the lock is taken, so other Note calls do not wait on it.
  Probe probe{text, answered, result, InterfaceFor(destination)};
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  r.current.probes.push_back(std::move(probe));
}

void NoteHangUp(const std::string& program, const LinkFacts& link) {
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  // Only the first hang-up is kept; later calls return here and leave the counts unchanged.
  if (!r.current.hungUpBy.empty()) return;
  r.current.hungUpBy = program;
  // The link is replaced only when it was connected and the new facts name an interface.
  if (r.current.connected && !link.interface.empty()) r.current.link = link;
  // The counts are fixed at the hang-up, and probes noted after it are kept in probes but not
  // counted here.
  r.current.probesBeforeHangUp = static_cast<int>(r.current.probes.size());
  for (const Probe& p : r.current.probes) r.current.answersBeforeHangUp += p.answered ? 1 : 0;
}

Attempt Current() {
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  // The copy is made under the lock, so the caller never sees a record half updated.
  return r.current;
}

}  // namespace corvane::platform::attempt
