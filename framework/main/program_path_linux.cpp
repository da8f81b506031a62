/*
 * Finds the program file through the /proc/self/exe link, else argv0, else an empty string.
 */
#include <unistd.h>

#include <climits>

#include "program_path.h"

namespace corvane::framework {

std::string ProgramPath(const char* argv0) {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminator, so n alone sets the string's length.
  if (n > 0) return std::string(path, static_cast<std::size_t>(n));
  return argv0 ? argv0 : "";
}

}  // namespace corvane::framework
