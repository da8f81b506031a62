// The client side of the dial-up service: starts connection processes,
// answers status queries from their link records, and hangs links up. The
// RAS calls of the platform layer and the corvane-dial command both use it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "dialup/link_record.h"
#include "dialup/live_links.h"
#include "win32/types.h"

namespace corvane::dialup {

using LinkHandle = std::uint32_t;  // 0 is no handle

// What a handle stands for (defined with the client).
class LinkAttachment;

struct DialRequest {
  std::string entry;
  std::string phonebook;  // empty: the per-user, then the system-wide phonebook
  std::string number;     // empty: the entry's own number
  // The connection process says why an attempt failed on stderr (for a
  // launcher started from a terminal); a caller that reports the failure
  // itself, from the record's problem, asks it to stay quiet.
  bool quiet = false;
};

struct LinkStatus {
  DWORD state = 0;
  DWORD error = 0;
  std::string deviceType;
  std::string deviceName;
};

class LinkClient {
 public:
  LinkClient() = default;
  ~LinkClient();
  LinkClient(const LinkClient&) = delete;
  LinkClient& operator=(const LinkClient&) = delete;

  // Returns at once, leaving a handle in `handle` unless the line is held by
  // another process (602) or nothing could be started. An entry that already
  // has a live link gets a handle to that link. Why nothing could be started
  // goes to `problem` (one sentence), when given.
  //
  // Until an attempt this call started is up or over, an interrupt of this
  // process (SIGINT, SIGTERM, SIGHUP) hangs it up.
  DWORD Dial(const DialRequest& request, LinkHandle* handle, std::string* problem = nullptr);

  // The link's state and error. When neither changed since the last query
  // on this handle, waits up to `maxWaitMs` for the next change (a hang-up
  // of the handle on another thread ends the wait at once).
  DWORD Status(LinkHandle handle, LinkStatus* status, int maxWaitMs = 50);

  // Asks the connection process to end; does not wait. The handle is dead
  // afterwards; a query on it still running on another thread finishes on
  // what it holds.
  DWORD HangUp(LinkHandle handle);

 private:
  LinkHandle Add(std::shared_ptr<LinkAttachment> attachment);
  std::shared_ptr<LinkAttachment> Find(LinkHandle handle);
  std::shared_ptr<LinkAttachment> Remove(LinkHandle handle);

  // The handles and what they stand for. Callers get shared ownership of an
  // attachment, so one removed while another thread still queries it lives
  // until that query is done.
  std::mutex mutex_;
  std::map<LinkHandle, std::shared_ptr<LinkAttachment>> handles_;
  LinkHandle next_ = 1;
};

LinkClient& TheLinkClient();

// Where the connection process program is: libexec/corvane/corvane-link of
// the installation (or build folder) that holds the running program. Empty
// only when the running program's own file cannot be found.
std::string FindConnectionHelper();

// Ends the live link of an entry, in any of this user's record folders, and
// waits (up to `waitMs`) until its process has ended; one that has not by
// then is killed. 0, or ERROR_NO_CONNECTION (668)
// when the entry has no live link.
DWORD HangUpEntry(const std::string& entry, int waitMs = 5000);

// Ends one link FindLiveLinks() found with its record (the caller's own, or
// any for root) the same way. ERROR_NO_CONNECTION when it has no record to
// go by or has ended already.
DWORD HangUpLink(const LiveLink& link, int waitMs = 5000);

}  // namespace corvane::dialup
