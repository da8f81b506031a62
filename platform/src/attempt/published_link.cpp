/*
 * Reads what a link's connection process recorded for an entry and uses it to fill in the failure
 * sentence the current attempt still lacks. ReadPublished finds the entry's directory and record
 * through dialup. CurrentWithLinkWords calls it only when a dial error has no sentence, and stores
 * what it finds through NoteDialFailed.
 */
#include "attempt/published_link.h"

#include "dialup/link_record.h"

namespace corvane::platform::attempt {

Published ReadPublished(const std::string& entry) {
  Published published;
  const std::string dir = dialup::DirectoryOfEntry(entry);
  if (dir.empty()) return published;
  const auto record = dialup::ReadRecord(dir, entry);
  if (!record) return published;
  published.facts = {record->interface, record->local, record->remote, record->device, record->counters};
  published.error = record->error;
  published.problem = record->problem;
  return published;
}

Attempt CurrentWithLinkWords() {
  Attempt attempt = Current();
  if (attempt.dialError == 0 || !attempt.dialReason.empty() || attempt.entry.empty()) return attempt;
  const Published published = ReadPublished(attempt.entry);
  // The sentence is taken only for the same error. NoteDialFailed then fills the empty reason
  // because the error equals dialError.
  if (published.error != attempt.dialError || published.problem.empty()) return attempt;
  NoteDialFailed(attempt.dialError, published.problem);
  // Read again rather than changed in the local copy, so the stored record also keeps the
  // sentence.
  return Current();
}

}  // namespace corvane::platform::attempt
