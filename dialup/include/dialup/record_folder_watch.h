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

// One link handle's watch on its record folder, with a way to end its waits
// from another thread (the handle hung up), kept from the dial to the
// hang-up: the status queries made back to back during a dial then wait with one
// system call on descriptors registered once.
class LinkFolderWatch {
 public:
  // Takes `folderWatch` (from WatchRecordFolder; -1: none to be had) on
  // the folder that holds the record of `entry`.
  LinkFolderWatch(int folderWatch, const std::string& dir, const std::string& entry);
  ~LinkFolderWatch();
  LinkFolderWatch(const LinkFolderWatch&) = delete;
  LinkFolderWatch& operator=(const LinkFolderWatch&) = delete;

  int folder() const { return folder_; }
  // Reads away the events the folder's watch holds. True when one of them
  // may concern the entry's record or its lock (or events were lost), or
  // when there is no watch to say that nothing did. The other files of the
  // folder (a record being written beside its final name, logs, other
  // entries) are no reason to read the record again.
  bool Drain() const;
  // Ends every wait, now and to come.
  void WakeWaiters() const;

  enum class Waited {
    Quiet,         // the deadline passed and the folder's watch saw nothing
    MaybeChanged,  // the folder changed, or there is no watch to say it did not
    WokenUp,       // WakeWaiters() was called
  };
  // Until the folder changes, WakeWaiters() is called, or `deadlineNs`
  // (CLOCK_MONOTONIC) passes. Without a watch it waits the whole time.
  Waited Wait(std::int64_t deadlineNs) const;

 private:
  int folder_ = -1;  // inotify
  std::string stateName_, lockName_;
  int wake_ = -1;    // eventfd
  int both_ = -1;    // epoll holding the two; -1: poll() them instead
};

}  // namespace corvane::dialup
