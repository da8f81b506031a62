/*
 * Reads the monotonic clock in nanoseconds and turns a deadline on it into the whole milliseconds
 * left, rounded up and never negative.
 */
#include "dialup/monotonic_clock.h"

#include <ctime>

namespace corvane::dialup {

std::int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int MillisecondsUntil(std::int64_t deadlineNs) {
  std::int64_t left = (deadlineNs - MonotonicNs() + 999999) / 1000000;
  return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace corvane::dialup
