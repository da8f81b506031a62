// A Windows-style message box: the text broken at its line feeds and wrapped
// to a readable width, a row of buttons, no icon, centred on the screen.
#pragma once
#include <string>

#include "framework/message_box.h"
#include "session.h"

class Fl_Window;

namespace corvane::ui::fltkws {

// Runs the box modally until the answer has a result (or the box was taken
// away). `owner` (may be null) is the window the box belongs to.
void RunMessageBox(Session& session, Fl_Window* owner, const std::string& text,
                   const std::string& caption, MessageBoxAnswer& answer);

}  // namespace corvane::ui::fltkws
