// Finding the speed a device's serial line runs at: at each speed in turn
// the line is opened raw 8N1, an echo request goes to the device in SLIP
// framing, and the speed is the device's once its echo reply comes back
// whole. At a wrong speed the device hears noise and answers nothing.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane::setup {

// The usual speeds of serial devices, the most likely first.
const std::vector<unsigned>& StandardSpeeds();

struct SpeedSearch {
  std::string port;
  std::uint32_t local = 0;   // host byte order
  std::uint32_t device = 0;
  std::vector<unsigned> speeds = StandardSpeeds();
  // How long one speed gets; the request is sent again once within it, in
  // case line noise from the previous speed swallowed the first.
  std::chrono::milliseconds perSpeed{1500};
  int stopFd = -1;  // readable: give up at once
  // Told before each speed is tried, and after, with the outcome.
  std::function<void(unsigned speed)> trying;
  std::function<void(unsigned speed, bool answered)> tried;
};

struct SpeedFound {
  unsigned speed = 0;    // 0: no speed got an answer
  std::string problem;   // the line itself could not be used (then speed is 0)
  bool stopped = false;  // stopFd became readable
};

SpeedFound FindLineSpeed(const SpeedSearch& search);

}  // namespace corvane::setup
