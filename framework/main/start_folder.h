// The folder a program works in. Each program links one choice: the folder it
// was started in, or (a program that keeps its settings in the user's data
// folder, on Linux) that folder, whatever folder it was started from.
#pragma once
#include <string>

namespace corvane::framework {

// Enters the program's working folder before InitInstance runs. Empty on
// success, else why the program cannot start.
std::string EnterStartFolder();

}  // namespace corvane::framework
