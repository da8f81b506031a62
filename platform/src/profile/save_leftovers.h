// The temporary files a save writes beside its file, and the removal of those
// that a killed save left behind.
#pragma once
#include <string>

namespace corvane::platform::real {

// A name beside `target` that no other writer (thread or process) picks:
// ".NAME.new-PID-N".
std::string TemporaryNameFor(const std::string& target);

// Removes the temporary files of earlier saves of `target` whose writing
// process no longer runs, where they belong to this user and are plain files.
// A save still in progress elsewhere keeps its file.
void RemoveLeftoversOf(const std::string& target);

}  // namespace corvane::platform::real
