// The user's hand for a journey whose programs run where the test cannot
// link into them (the fresh Debian root): waits until a window with the
// given title has the keyboard focus on a display, then presses Return,
// which the dialog's default button (OK) answers; then the same on the next
// display, one for each round of the journey.
//
//   press_default_button TITLE SECONDS DISPLAY...
//
// Exit status 0 once pressed on every display; 1 when the window never had
// the focus within SECONDS on one of them. A display may not exist yet when
// its turn comes: it waits for that too.
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "x_user.h"

namespace {

using Clock = std::chrono::steady_clock;
using corvane::guitest::XUser;

std::unique_ptr<XUser> Connect(const std::string& display, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    try {
      return std::make_unique<XUser>(display);
    } catch (const std::runtime_error&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  return nullptr;
}

// The titles in a window and the windows inside it (a window manager's frame
// holds its client), for saying what was on the screen instead.
void AddTitles(const XUser& user, Window window, int depth, std::string& titles) {
  if (const std::string title = user.Title(window); !title.empty()) titles += " \"" + title + "\"";
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (depth == 0 || !XQueryTree(user.display(), window, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) AddTitles(user, children[i], depth - 1, titles);
  if (children) XFree(children);
}

// Presses Return in the window once it has the focus; false (and what was
// shown instead) when it never had it before the deadline.
bool PressWhenFocused(const std::string& display, const std::string& title, Clock::time_point deadline) {
  const auto user = Connect(display, deadline);
  if (!user) {
    std::printf("the display %s never answered\n", display.c_str());
    return false;
  }
  while (Clock::now() < deadline) {
    if (user->FocusedWindow(title)) {
      user->Key(XK_Return);
      std::printf("pressed Return in \"%s\" on %s\n", title.c_str(), display.c_str());
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string shown;
  for (const Window window : user->ViewableWindows()) {
    AddTitles(*user, window, 3, shown);
    if (user->HasFocus(window)) shown += " (focused)";
  }
  std::printf("no window \"%s\" had the focus on %s; the windows shown:%s\n", title.c_str(),
              display.c_str(), shown.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: press_default_button TITLE SECONDS DISPLAY...\n");
    return 2;
  }
  const std::string title = argv[1];
  const auto seconds = std::chrono::seconds(std::stoi(argv[2]));
  // The connection is closed after each press, before the session ends its
  // X server: Xlib ends a program whose server goes away under it.
  for (int i = 3; i < argc; ++i) {
    if (!PressWhenFocused(argv[i], title, Clock::now() + seconds)) return 1;
  }
  return 0;
}
