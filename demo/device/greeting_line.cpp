#include "greeting_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "blocking_write.h"

namespace corvane::demo {

const char* const kGreeting =
    "Corvane demo device, serial console v1.4\r\n"
    "\r\n"
    "Copyright (c) the Corvane developers. This line carries IP in SLIP framing\r\n"
    "(RFC 1055) once this banner is over; anything typed before then is ignored.\r\n"
    "\r\n"
    "Device address:          the remote address of your dial-up entry\r\n"
    "Your address:            the local address of your dial-up entry\r\n"
    "Home page:               http://<device address>/\r\n"
    "Maximum packet size:     1006 bytes (the device accepts larger frames too)\r\n"
    "Line speed:              115200 baud, 8 data bits, no parity, 1 stop bit\r\n"
    "Flow control:            none; hang up by dropping DTR or closing the line\r\n"
    "\r\n"
    "[SLIP, MTU 1006, 115200 baud]\r\n"
    "\r\n"
    "Device ready ...\r\n";

GreetingLine::GreetingLine(int lineFd, std::string greeting)
    : line_(lineFd), greeting_(std::move(greeting)) {
  int pair[2];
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

GreetingLine::~GreetingLine() {
  if (thread_.joinable()) {
    (void)!write(stop_[1], "x", 1);
    thread_.join();
  }
  for (int fd : {pumpSide_, relaySide_, stop_[0], stop_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void GreetingLine::Relay() {
  bool greeted = false, firstPacketSent = false;
  char buffer[4096];
  for (;;) {
    pollfd fds[3] = {{stop_[0], POLLIN, 0}, {line_, POLLIN, 0}, {relaySide_, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) return;
    if (fds[1].revents & POLLIN) {
      ssize_t n = read(line_, buffer, sizeof buffer);
      if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) break;
      if (n > 0) {
        // Someone is on the line: greet before anything is answered.
        if (!greeted) greeted = WriteAll(line_, greeting_.data(), greeting_.size());
        if (!WriteAll(relaySide_, buffer, static_cast<std::size_t>(n))) break;
      }
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      break;
    }
    if (fds[2].revents & POLLIN) {
      ssize_t n = read(relaySide_, buffer, sizeof buffer);
      if (n == 0) break;
      if (n > 0) {
        const char* from = buffer;
        // The pump starts every frame with END; the first one goes without.
        if (!firstPacketSent && greeted && static_cast<unsigned char>(*from) == 0xC0) {
          ++from;
          --n;
        }
        firstPacketSent = firstPacketSent || greeted;
        if (!WriteAll(line_, from, static_cast<std::size_t>(n))) break;
      }
    }
  }
  // The line is gone: the pump reads that as a hang-up.
  shutdown(relaySide_, SHUT_RDWR);
}

}  // namespace corvane::demo
