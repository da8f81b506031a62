// What an X protocol error does to a program with windows on the display.
#pragma once
#include <X11/Xlib.h>

namespace corvane::ui::fltkws {

// Makes every X protocol error on `display` a warning on stderr instead of the
// end of the process. Xlib's own handler exits on the first error, and FLTK
// installs a gentler one only when it opens the display itself. An error here
// is almost always a request about a window that another client has already
// destroyed: a window manager that died and left its check window named on
// the root, a frame that went away between two requests. The request fails,
// its answer reads as empty, and the program goes on.
void KeepXErrorsFromEndingTheProgram(Display* display);

}  // namespace corvane::ui::fltkws
