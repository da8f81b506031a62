#include "hostile_line.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace corvane::soak {
namespace {

constexpr char kEnd = '\xC0';
// Hostile bytes are only added while less than this waits for the link, so
// the feed follows the pace at which the link reads instead of piling up here.
constexpr std::size_t kBacklog = 16 * 1024;

bool Flush(int fd, std::string& pending) {
  while (!pending.empty()) {
    ssize_t n = write(fd, pending.data(), pending.size());
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    pending.erase(0, static_cast<std::size_t>(n));
  }
  return true;
}

void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

HostileLine::HostileLine(int linkSide, int deviceSide, HostileBytes bytes)
    : linkSide_(linkSide), deviceSide_(deviceSide), bytes_(std::move(bytes)) {
  if (pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  NonBlocking(linkSide_);
  NonBlocking(deviceSide_);
  thread_ = std::thread([this] { Run(); });
}

HostileLine::~HostileLine() {
  const char byte = 0;
  (void)!write(stop_[1], &byte, 1);
  thread_.join();
  close(stop_[0]);
  close(stop_[1]);
}

HostileBytes HostileLine::Fed() {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::string HostileLine::Failure() {
  std::lock_guard lock(mutex_);
  return failure_;
}

void HostileLine::Run() {
  while (Pump()) {
  }
}

// One round: wait for either side (or room to write), relay what came, and
// top up the hostile feed. False when stopped or a side failed.
bool HostileLine::Pump() {
  pollfd fds[3] = {{stop_[0], POLLIN, 0},
                   {linkSide_, static_cast<short>(POLLIN | (toLink_.empty() ? 0 : POLLOUT)), 0},
                   {deviceSide_, static_cast<short>(POLLIN | (toDevice_.empty() ? 0 : POLLOUT)), 0}};
  // While feeding, a short wait keeps the hostile bytes coming between frames.
  if (poll(fds, 3, feeding_ ? 1 : 100) < 0 && errno != EINTR) return false;
  if (fds[0].revents) return false;
  char buffer[4096];
  auto fail = [&](const char* what) {
    std::lock_guard lock(mutex_);
    failure_ = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  if (fds[1].revents & POLLIN) {
    ssize_t n = read(linkSide_, buffer, sizeof buffer);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return fail("reading the link's side");
    if (n > 0) toDevice_.append(buffer, static_cast<std::size_t>(n));
  }
  if (fds[2].revents & POLLIN) {
    ssize_t n = read(deviceSide_, buffer, sizeof buffer);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return fail("reading the device's side");
    if (n > 0) TakeFromDevice(buffer, static_cast<std::size_t>(n));
  }
  if (feeding_ && toLink_.size() < kBacklog) {
    std::lock_guard lock(mutex_);
    toLink_ += bytes_.Next();
  }
  if (!Flush(linkSide_, toLink_)) return fail("writing to the link");
  if (!Flush(deviceSide_, toDevice_)) return fail("writing to the device");
  return true;
}

// The device's bytes go on to the link a whole frame at a time, so hostile
// pieces land between its frames and never split one.
void HostileLine::TakeFromDevice(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != kEnd) {
      deviceFrame_ += data[i];
    } else if (!deviceFrame_.empty()) {
      toLink_ += kEnd + deviceFrame_ + kEnd;
      deviceFrame_.clear();
      ++deviceFrames_;
    }
  }
}

}  // namespace corvane::soak
