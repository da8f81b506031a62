#include "line_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "blocking_write.h"

namespace corvane::demo {

LineRelay::LineRelay(int lineFd, Shape fromLine, Shape toLine)
    : line_(lineFd), fromLine_(std::move(fromLine)), toLine_(std::move(toLine)) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) return;
  if (pipe2(stop_, O_CLOEXEC) != 0) {
    close(pair[0]);
    close(pair[1]);
    return;
  }
  pumpSide_ = pair[0];
  relaySide_ = pair[1];
  thread_ = std::thread([this] { Run(); });
}

LineRelay::~LineRelay() {
  if (thread_.joinable()) {
    (void)!write(stop_[1], "x", 1);
    thread_.join();
  }
  for (int fd : {pumpSide_, relaySide_, stop_[0], stop_[1]}) {
    if (fd >= 0) close(fd);
  }
}

bool LineRelay::Move(int from, int to, const Shape& shape) {
  std::string chunk(4096, '\0');
  const ssize_t n = read(from, chunk.data(), chunk.size());
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;
  chunk.resize(static_cast<std::size_t>(n));
  return shape(chunk) && WriteAll(to, chunk.data(), chunk.size());
}

void LineRelay::Run() {
  for (;;) {
    pollfd fds[3] = {{stop_[0], POLLIN, 0}, {line_, POLLIN, 0}, {relaySide_, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) return;
    if (fds[1].revents & POLLIN) {
      if (!Move(line_, relaySide_, fromLine_)) break;
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      break;
    }
    if ((fds[2].revents & (POLLIN | POLLHUP)) && !Move(relaySide_, line_, toLine_)) break;
  }
  // The line is gone: the pump reads that as a hang-up.
  shutdown(relaySide_, SHUT_RDWR);
}

}  // namespace corvane::demo
