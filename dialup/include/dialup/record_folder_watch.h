// Waiting for a change in a folder of link records: a record published,
// replaced or removed, or an entry's lock file let go.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace corvane::dialup {

// An inotify descriptor watching `dir` for those changes, or -1 where
// inotify cannot be had (the per-user instance limit is reached).
int WatchRecordFolder(const std::string& dir);

// Reads away the events `watch` holds. True when it held any, or when there
// is no watch (-1) to say that nothing changed.
bool DrainWatch(int watch);

// Looks at `done` now and after each change `watch` reports (without a
// watch, at a short interval) until it holds (true) or `deadlineNs`
// (CLOCK_MONOTONIC) passes (false).
bool WaitInRecordFolder(int watch, std::int64_t deadlineNs, const std::function<bool()>& done);

}  // namespace corvane::dialup
