// Starting a program the way WinExec does: directly (never through a shell),
// detached from the caller's process tree, and reporting whether it started.
#pragma once
#include <string>
#include <vector>

#include "win32/types.h"

namespace corvane::platform::real {

// The WinExec result for each outcome.
constexpr UINT kStarted = 33;
constexpr UINT kOutOfResources = 0;
constexpr UINT kFileNotFound = 2;
constexpr UINT kPathNotFound = 3;
constexpr UINT kNotAProgram = 11;

// Starts arguments[0] with the arguments as given. A program name without
// '/' is looked up on PATH. The program outlives the caller, is never left a
// zombie, keeps the caller's session, process group and standard streams, and
// inherits no other open file. Returns kStarted once the program image is
// running, or why it could not start.
UINT StartProgram(const std::vector<std::string>& arguments);

// How long a program watched at its start may take to fail and still count
// as one that could not start: a graphical program without a display, a
// browser without its libraries, give up well inside this.
constexpr int kFailsAtOnceMs = 2000;

struct WatchedStart {
  UINT result = kOutOfResources;  // as StartProgram's
  // The program started but ended within kFailsAtOnceMs with a failure (an
  // exit status other than 0, or a signal), given by its wait status.
  bool failedAtOnce = false;
  int waitStatus = 0;
};

// StartProgram, then watches the program for kFailsAtOnceMs (or until it
// ends, if sooner): a program that ends with success there (a browser that
// handed the page to one already running) has started.
WatchedStart StartProgramWatched(const std::vector<std::string>& arguments);

}  // namespace corvane::platform::real
