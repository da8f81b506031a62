#include "wrong_speed_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "blocking_write.h"
#include "dialup/serial_line.h"

namespace corvane::demo {

std::uint8_t Garbled(std::uint8_t byte) {
  // 0x00..0xBF only: END (0xC0) and ESC (0xDB) lie above.
  return static_cast<std::uint8_t>((byte * 7u + 0x35u) % 0xC0u);
}

WrongSpeedLine::WrongSpeedLine(int masterFd, int slaveFd, unsigned bitsPerSecond)
    : master_(masterFd), slave_(slaveFd), speedConstant_(dialup::SpeedConstant(bitsPerSecond)) {
  int pair[2];
  if (speedConstant_ == 0) return;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) return;
  if (pipe2(stop_, O_CLOEXEC) != 0) {
    close(pair[0]);
    close(pair[1]);
    return;
  }
  pumpSide_ = pair[0];
  relaySide_ = pair[1];
  thread_ = std::thread([this] { Relay(); });
}

WrongSpeedLine::~WrongSpeedLine() {
  if (thread_.joinable()) {
    (void)!write(stop_[1], "x", 1);
    thread_.join();
  }
  for (int fd : {pumpSide_, relaySide_, stop_[0], stop_[1]}) {
    if (fd >= 0) close(fd);
  }
}

// Asked for every chunk: the PC side may change its speed at any moment, as
// a program looking for the right one does.
bool WrongSpeedLine::SpeedsMatch() const {
  termios tio{};
  if (tcgetattr(slave_, &tio) != 0) return false;
  return cfgetospeed(&tio) == speedConstant_;
}

bool WrongSpeedLine::Move(int from, int to) {
  char buffer[4096];
  ssize_t n = read(from, buffer, sizeof buffer);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;
  if (!SpeedsMatch()) {
    for (ssize_t i = 0; i < n; ++i)
      buffer[i] = static_cast<char>(Garbled(static_cast<std::uint8_t>(buffer[i])));
  }
  return WriteAll(to, buffer, static_cast<std::size_t>(n));
}

void WrongSpeedLine::Relay() {
  for (;;) {
    pollfd fds[3] = {{stop_[0], POLLIN, 0}, {master_, POLLIN, 0}, {relaySide_, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) return;
    if (fds[1].revents & POLLIN) {
      if (!Move(master_, relaySide_)) break;
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      break;
    }
    if ((fds[2].revents & (POLLIN | POLLHUP)) && !Move(relaySide_, master_)) break;
  }
  // The line is gone: the pump reads that as a hang-up.
  shutdown(relaySide_, SHUT_RDWR);
}

}  // namespace corvane::demo
