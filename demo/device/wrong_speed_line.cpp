#include "wrong_speed_line.h"

#include <termios.h>

#include "dialup/serial_line.h"

namespace corvane::demo {

std::uint8_t Garbled(std::uint8_t byte) {
  // 0x00..0xBF only: END (0xC0) and ESC (0xDB) lie above.
  return static_cast<std::uint8_t>((byte * 7u + 0x35u) % 0xC0u);
}

WrongSpeedLine::WrongSpeedLine(int masterFd, int slaveFd, unsigned bitsPerSecond)
    : slave_(slaveFd), speedConstant_(dialup::SpeedConstant(bitsPerSecond)) {
  if (speedConstant_ == 0) return;
  auto shape = [this](std::string& chunk) { return AtLineSpeed(chunk); };
  relay_ = std::make_unique<LineRelay>(masterFd, shape, shape);
}

// Asked for every chunk: the PC side may change its speed at any moment, as
// a program looking for the right one does.
bool WrongSpeedLine::SpeedsMatch() const {
  termios tio{};
  if (tcgetattr(slave_, &tio) != 0) return false;
  return cfgetospeed(&tio) == speedConstant_;
}

bool WrongSpeedLine::AtLineSpeed(std::string& chunk) const {
  if (!SpeedsMatch()) {
    for (char& c : chunk) c = static_cast<char>(Garbled(static_cast<std::uint8_t>(c)));
  }
  return true;
}

}  // namespace corvane::demo
