// Opening a page in the user's web browser so that the user always learns
// the outcome: a browser that cannot start, or gives up at once, is named
// with the reason where the user is looking (a message box, or the terminal
// the windows are drawn in), and in a terminal a text browser shows the page
// instead when one is installed.
#pragma once
#include <string>
#include <vector>

#include "process/program_starter.h"
#include "win32/types.h"

namespace corvane::platform::real {

// Whether `program` (a Linux path or a bare name) is the browser that the
// classes root registers for .html, the one the programs open pages with.
bool IsRegisteredBrowser(const std::string& program);

// Starts the browser command `arguments` (the page's URL is the last one) and
// sees that the page is shown or the user told why not. The WinExec result:
// kStarted when the page is (or, in a terminal, will be) shown.
UINT OpenPageInBrowser(const std::vector<std::string>& arguments);

// A text browser in the terminal is run once the windows have given the
// terminal back; none is ever run beside them.
bool IsTextBrowser(const std::string& program);
// The first of w3m, lynx, elinks and links found on PATH, or "".
std::string FindTextBrowser();

// Whether a graphical program could open a window: DISPLAY or WAYLAND_DISPLAY
// names a display.
bool HaveDisplay();

// Why a watched start did not show anything, in words ("" when it started),
// with the reason a graphical browser fails when there is no display.
std::string WhyNotStarted(const std::string& program, const WatchedStart& start);

}  // namespace corvane::platform::real
