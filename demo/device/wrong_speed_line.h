// A line whose two ends may run at different speeds. A UART sampling bits at
// the wrong rate delivers noise instead of the bytes sent, both ways; this
// sits between the device's serial port and its packet pump and does the
// same while the speed the PC side set differs from the device's own.
//
// The PC side's speed is read from the pseudo-terminal's slave side, which
// carries whatever termios the program on the PC side set. At the matching
// speed bytes pass unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <thread>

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
  ~WrongSpeedLine();
  WrongSpeedLine(const WrongSpeedLine&) = delete;
  WrongSpeedLine& operator=(const WrongSpeedLine&) = delete;

  // The line as the pump should see it (non-blocking); -1 when it could not
  // be made. It reads as hung up once the real line is.
  int pumpFd() const { return pumpSide_; }

 private:
  void Relay();
  bool SpeedsMatch() const;
  // Moves what `from` has to `to`, garbled unless the speeds match; false
  // when `from` ended or `to` failed.
  bool Move(int from, int to);

  int master_;
  int slave_;
  unsigned speedConstant_;
  int pumpSide_ = -1;
  int relaySide_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace corvane::demo
