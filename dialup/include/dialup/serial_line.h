// The serial line a link runs on: opened for this process alone, raw 8N1.
// Ownership is claimed the ways Linux serial programs look for: a UUCP lock
// file, flock on the device, and the tty's exclusive mode.
#pragma once
#include <string>

#include "dialup/phonebook.h"
#include "dialup/uucp_lock.h"
#include "win32/types.h"

namespace corvane::dialup {

class SerialLine {
 public:
  SerialLine() = default;
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Opens and locks the entry's device and sets it raw, with CLOCAL (the
  // carrier is ignored until WatchCarrier), HUPCL and, for flow=rtscts,
  // CRTSCTS. 0 or a RAS error: 608 no such device, 602 another process holds
  // the line, 633 the line cannot be opened or set up (a sentence for the
  // user lands in `problem`).
  DWORD Open(const Entry& entry, std::string& problem);

  // After a modem reports CONNECT the carrier matters: with CLOCAL off the
  // kernel hangs the tty up when DCD drops, which the packet pump sees as
  // the line lost.
  void WatchCarrier();

  // Drops DTR, so a modem hangs up (HUPCL does it again on the last close),
  // leaves exclusive mode so the next program may open the line even while
  // another process keeps it open, and removes the lock file.
  void Close();

  int fd() const { return fd_; }

 private:
  DWORD Fail(DWORD error);

  int fd_ = -1;
  bool owned_ = false;  // flock taken: DTR and exclusive mode are ours to change
  UucpLock lock_;
};

// The termios speed constant for bits per second, or 0 when there is none.
unsigned SpeedConstant(unsigned bitsPerSecond);

}  // namespace corvane::dialup
