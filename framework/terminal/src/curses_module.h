// The curses module's one entry point, shared by the module and the loader
// in the programs. The module is built with this tree and installed beside
// it, so the two sides always agree on the types they pass.
#pragma once
#include <string>

#include "session.h"

namespace corvane::ui::terminal {

// The module's file below the installation's folder of modules.
inline constexpr const char* kCursesModuleFile = "corvane/terminal-curses.so";

// Opens the curses session on the process's terminal: a new session, or
// nullptr with `whyNot` filled.
using OpenCursesSession = TerminalSession* (*)(std::string& whyNot);
inline constexpr const char* kOpenCursesSessionSymbol = "corvane_open_curses_session";

}  // namespace corvane::ui::terminal
