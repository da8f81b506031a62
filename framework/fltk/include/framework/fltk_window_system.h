// Real windows on FLTK 1.3 under X11.
//
// Supports: every control of a template (push buttons, static text,
// pictures, edit fields with a length limit), dialog units measured from the
// dialog font on the display, owned windows (kept above their owner),
// a close box only where the template has WS_SYSMENU, a task-bar entry for
// WS_EX_APPWINDOW, window icons, minimizing and the painting of a minimized
// window, F1 for Help, and message boxes drawn by this window system.
// Does not support: the system's own window handle (SystemHandle() is null),
// icons in message boxes, resizing a dialog, a display other than the one
// FLTK opened at start.
//
// Files by role, the same in every window system: <name>_window_system.*
// (the WindowSystem and how it starts), dialog_window.* (one dialog from a
// template), message_box.*, session.* (the process-wide display state),
// pictures.* (images in the toolkit's form).
#pragma once
#include <memory>
#include <string>

#include "framework/window_system.h"

namespace corvane::ui {
// Real windows when a display can be opened; otherwise nullptr and `whyNot`
// says why.
std::unique_ptr<WindowSystem> TryFltkWindowSystem(std::string& whyNot);

// The dialog-unit base units of the FLTK window system for a dialog font of
// `pointSize` points on the open display (what dialog layouts are converted
// with). Valid only while an FLTK window system exists.
BaseUnits FltkDialogBaseUnits(int pointSize);
}  // namespace corvane::ui
