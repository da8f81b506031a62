// Every live link on this machine, whoever dialled it. The kernel says which
// connection processes run and for which user; a link's record adds its
// state, interface and traffic where the caller may read that user's record
// folders (their own; root reads every user's). A record counts only when it
// lies in a folder that is its user's own and names that very process, which
// holds the entry's lock: nothing another user wrote can make a process of
// someone else look like a link.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialup/link_record.h"

namespace corvane::dialup {

struct LiveLink {
  pid_t pid = 0;
  uid_t uid = 0;               // the user the link runs for
  std::string user;            // that user's name
  std::string entry;           // the record's spelling, else the process's argument
  std::int64_t startedAt = 0;  // when the connection process started (epoch seconds)
  std::string device;          // the record's, else the line its lock file names
  std::string dir;             // the record folder, when the caller may read it
  std::optional<LinkRecord> record;
};

// Sorted by entry, then user. The caller's own links, and for root every
// link, come with their record; links of other users come with what the
// kernel and the line's lock file show to everyone.
std::vector<LiveLink> FindLiveLinks();

// "connected on sl0 10.0.0.1 -> 10.0.0.2, serial /dev/ttyS0, pid 42, user
// alice, since 2026-12-13 13:02:11" and, as of its last report, its traffic.
std::string DescribeLiveLink(const LiveLink& link);

}  // namespace corvane::dialup
