// How every window of this window system goes on screen, dialogs and
// message boxes alike: mapped with its role under a server grab, so no
// window manager sees it without one; drawn on the server before this
// returns; given the keyboard, with the keys typed ahead for other windows
// dropped.
#pragma once
#include <X11/Xlib.h>

#include <functional>

#include "session.h"
#include "window_roles.h"

class Fl_Window;

namespace corvane::ui::fltkws {

struct ScreenEntry {
  WindowRole role{};                             // applied when the window is first mapped
  std::function<void(::Window)> whileGrabbed{};  // more properties before the window manager looks
  bool modal = false;                            // input goes only to it from now on
  std::function<void()> focusControl{};          // puts the focus on a control once it has the keyboard
};

// Maps `window` if it is not on screen yet (a shown window keeps its role),
// then draws it and gives it the keyboard.
void PutOnScreen(Session& session, Fl_Window& window, const ScreenEntry& entry);

}  // namespace corvane::ui::fltkws
