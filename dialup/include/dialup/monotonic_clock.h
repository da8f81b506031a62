// The one clock of the dial-up code: CLOCK_MONOTONIC in nanoseconds, which
// no change of the wall clock moves. Deadlines are points on it.
#pragma once
#include <cstdint>

namespace corvane::dialup {

std::int64_t MonotonicNs();

// What is left until `deadlineNs`, rounded up to whole milliseconds for
// poll(); 0 once it has passed.
int MillisecondsUntil(std::int64_t deadlineNs);

}  // namespace corvane::dialup
