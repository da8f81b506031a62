/*
 * Gets the program file's path from GetModuleFileNameA, else argv0, else an empty string.
 */
#include "program_path.h"
#include "win32/types.h"

namespace corvane::framework {

std::string ProgramPath(const char* argv0) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A result equal to the buffer size means the name was cut short.
  if (n > 0 && n < sizeof path) return std::string(path, n);
  return argv0 ? argv0 : "";
}

}  // namespace corvane::framework
