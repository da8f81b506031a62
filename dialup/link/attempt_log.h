// The log of one attempt: every step with the time it happened, the modem
// dialogue and how the attempt ended. Each line goes to syslog (ident
// corvane-link) and to a file beside the entry's link record, which the next
// attempt on that entry starts afresh; `corvane-dial log ENTRY` prints it.
// Whoever dialled (a window, a menu) may never see stderr; this stays.
#pragma once
#include <string>

#include "win32/types.h"

namespace corvane::dialup {

class AttemptLog {
 public:
  AttemptLog() = default;
  ~AttemptLog();
  AttemptLog(const AttemptLog&) = delete;
  AttemptLog& operator=(const AttemptLog&) = delete;

  // Starts the entry's log file (replacing the last attempt's) and syslog.
  void Open(const std::string& dir, const std::string& entryName);

  void Step(const std::string& text);
  void Error(const std::string& problem, DWORD error);

 private:
  void Line(int priority, const std::string& text);

  int fd_ = -1;
  std::string entry_;
};

}  // namespace corvane::dialup
