// The running program's own file.
#pragma once
#include <string>

#include "framework/path_separators.h"

namespace corvane::framework {

// The program file's full path; argv0 when the system cannot say.
std::string ProgramPath(const char* argv0);

}  // namespace corvane::framework
