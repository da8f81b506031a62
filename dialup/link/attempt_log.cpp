#include "attempt_log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dialup/link_record.h"
#include "dialup/printable_text.h"
#include "dialup/ras_text.h"

namespace corvane::dialup {

AttemptLog::~AttemptLog() {
  if (fd_ >= 0) close(fd_);
  closelog();
}

void AttemptLog::Open(const std::string& dir, const std::string& entryName) {
  entry_ = PrintableText(entryName);
  openlog("corvane-link", LOG_PID, LOG_DAEMON);
  // The folder is the user's own (checked when it was found); O_NOFOLLOW
  // still keeps a planted link from redirecting the write.
  std::string path = LogPath(dir, entryName);
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
  // syslog still has every line; it says why corvane-dial log has none.
  if (fd_ < 0) syslog(LOG_WARNING, "%s: no log file %s: %s", entry_.c_str(), PrintableText(path).c_str(), std::strerror(errno));
}

void AttemptLog::Step(const std::string& text) { Line(LOG_INFO, text); }

void AttemptLog::Error(const std::string& problem, DWORD error) {
  Line(LOG_ERR, "failed: " + problem + " (" + ErrorWithCode(error) + ")");
}

void AttemptLog::Line(int priority, const std::string& text) {
  std::string clean = PrintableText(text);
  syslog(priority, "%s: %s", entry_.c_str(), clean.c_str());
  if (fd_ < 0) return;
  std::string line = LogTimestamp() + " " + clean + "\n";
  (void)!write(fd_, line.data(), line.size());
}

}  // namespace corvane::dialup
