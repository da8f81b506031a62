// Real Win32 windows: the framework's dialogs as the system's own dialogs,
// message boxes as the system's message boxes.
//
// Supports: everything a template describes, drawn and laid out by the
// system's dialog manager, owners, window icons, minimizing and the painting
// of a minimized window, F1 for Help (WM_HELP), and the system's window
// handle for the calls that need one (SystemHandle()).
// Does not support: a window system of its own for message boxes (the
// system's MessageBoxW shows them, with the types the framework knows),
// default painting (the system draws the dialog; PaintDefault does nothing).
//
// Files by role: as in the FLTK window system (see fltk_window_system.h);
// no session.* and no message_box.*: the system holds that state and shows
// the boxes.
#pragma once
#include <memory>

#include "framework/window_system.h"

namespace corvane::ui {

std::unique_ptr<WindowSystem> MakeWin32WindowSystem();

}  // namespace corvane::ui
