// Waiting for a file that another process writes: a program the test started,
// or one that the program under test started, at a moment of its own.
#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace corvane::testing {

// The contents of `path` once it exists, or nothing if it has not appeared
// within `limit`, a generous bound that only keeps a program that never
// writes it from hanging the test. Writers put the file there whole (through
// a temporary name and a rename), so what is read is never half of it.
std::optional<std::string> WaitForFile(const std::string& path,
                                       std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace corvane::testing
