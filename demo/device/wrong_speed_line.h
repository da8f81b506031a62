// A line whose two ends may run at different speeds. A UART sampling bits at
// the wrong rate delivers noise instead of the bytes sent, both ways; this
// sits between the device's serial port and its packet pump and does the
// same while the speed the PC side set differs from the device's own.
//
// The PC side's speed is read from the pseudo-terminal's slave side, which
// carries whatever termios the program on the PC side set. At the matching
// speed bytes pass unchanged.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "line_relay.h"

namespace corvane::demo {

// What a byte sent at the wrong speed arrives as. Never END or ESC, so no
// SLIP frame ever completes at the wrong speed; deterministic, so a test
// sees the same noise every run.
std::uint8_t Garbled(std::uint8_t byte);

class WrongSpeedLine {
 public:
  // `masterFd` is the device's port, `slaveFd` the PC side held open (its
  // termios shows the PC's speed), `bitsPerSecond` the device's speed.
  WrongSpeedLine(int masterFd, int slaveFd, unsigned bitsPerSecond);

  // The line as the pump should see it; see LineRelay. -1 also for a speed
  // that is not a standard one.
  int pumpFd() const { return relay_ ? relay_->pumpFd() : -1; }

 private:
  bool SpeedsMatch() const;
  // Garbles `chunk` unless the speeds match.
  bool AtLineSpeed(std::string& chunk) const;

  int slave_;
  unsigned speedConstant_;
  std::unique_ptr<LineRelay> relay_;  // last: its thread ends before the state above goes
};

}  // namespace corvane::demo
