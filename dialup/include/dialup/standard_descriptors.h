// A program started with stdin, stdout or stderr closed would hand those
// numbers to the next file it opens, and then print into a serial line or a
// pipe meant for something else.
#pragma once

namespace corvane::dialup {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open.
void EnsureStandardDescriptors();

}  // namespace corvane::dialup
