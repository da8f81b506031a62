// Dialogs on a character terminal through curses.
//
// Supports: every control of a template laid out in character cells,
// pictures and icons as shaded cells, edit fields with a length limit,
// the keyboard (Tab, Enter, Escape, F1 for Help) and mouse clicks, dialogs
// stacked with the top one taking the keys, message boxes drawn by this
// window system.
// Does not support: window icons in a title bar (SetIcon does nothing),
// minimizing (IsIconic() is always false), owners beyond the stacking order,
// the system's own window handle, a screen that is not a terminal (the
// caller gets nullptr and why).
//
// Files by role: as in the FLTK window system (see fltk_window_system.h);
// session.* is the terminal as curses holds it.
#pragma once
#include <memory>
#include <string>

#include "framework/window_system.h"

namespace corvane::ui {
// Dialogs on the controlling terminal when there is one; otherwise nullptr
// and `whyNot` says why.
std::unique_ptr<WindowSystem> TryTerminalWindowSystem(std::string& whyNot);
}  // namespace corvane::ui
